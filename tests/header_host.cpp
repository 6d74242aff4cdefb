// The same host compiled as C++: the header must serve both languages.
#include "header_host.c"
