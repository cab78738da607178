// The exported entry points of the shared object the host loads.
