// apirequests_done.h: ends one pass over apirequests.def (apiroutes.h makes
// four), forgetting the pass's macros. No include guard.
#undef REQUEST
#undef ARGN
#undef ARG
#undef FORM
#undef END
