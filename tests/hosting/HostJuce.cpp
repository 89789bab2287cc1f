// The hosting build of JUCE is compiled from its modules into this library; the
// library needs one source of its own.
