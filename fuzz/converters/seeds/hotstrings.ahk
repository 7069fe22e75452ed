; my hotstrings
#NoEnv
::ty::thank you, ty
::p::C::Temp
:*:btw::by the way
::btw::
  ::lead::leading blank
::path::C:\Users\"me"
::ty::thank you, ty
::sig::
Regards
return
