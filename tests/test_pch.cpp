// Nothing of its own: this library only makes the precompiled header
// that the test programs share.
