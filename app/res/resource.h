// resource.h: resource identifiers of Korvo.
#define IDI_APP 102
