// Builds the precompiled header the test programs share; the test main links in.
