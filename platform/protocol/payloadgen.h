// payloadgen.h: makes the payloads of the list CE_PAYLOAD_LIST names (a .def
// file of PAYLOAD(name), FIELD(type, name, initial value) and END lines, and
// FIELD_AS(type, member, "name", initial value) for a field whose name is no
// C++ name): each struct with its fields, then its walk, visitFields(v,
// payload), which hands each field in order to v.field(name, value).
// Included inside a namespace, once per list; no include guard.
#define PAYLOAD(name) struct name {
#define FIELD(type, name, init) type name = init;
#define FIELD_AS(type, member, name, init) type member = init;
#define END \
    }       \
    ;
#include CE_PAYLOAD_LIST
#undef PAYLOAD
#undef FIELD
#undef FIELD_AS
#undef END

#define PAYLOAD(name)  \
    template <class V> \
    void visitFields(V& v, name& s) {
#define FIELD(type, name, init) v.field(#name, s.name);
#define FIELD_AS(type, member, name, init) v.field(name, s.member);
#define END }
#include CE_PAYLOAD_LIST
#undef PAYLOAD
#undef FIELD
#undef FIELD_AS
#undef END
