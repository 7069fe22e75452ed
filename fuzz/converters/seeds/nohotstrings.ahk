; nothing to convert
#NoEnv
^j::Send, My First Script
:*:btw::by the way
