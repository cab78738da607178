// The value of a handler-map entry: a member function of a manager class and
// the object to call it on.
#ifndef TESSALY_PLUGIN_CLASS_FUNCTION_MAPPER_H_
#define TESSALY_PLUGIN_CLASS_FUNCTION_MAPPER_H_

namespace BriselUtils {

template <typename Result, typename Argument, typename Class>
class ClassFunctionMapper {
 public:
  using Function = Result (Class::*)(Argument);

  struct ClassData {
    Function function = nullptr;
    // Null means the manager that processes the message.
    Class* object = nullptr;
  };
};

}  // namespace BriselUtils

#endif  // TESSALY_PLUGIN_CLASS_FUNCTION_MAPPER_H_
