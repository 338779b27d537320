#pragma once

// A process whose standard output is a pipe nobody reads any more (a copy started by an update
// inherits the one of the copy it replaced, which has ended) would be killed by its next line.
class BrokenPipes {
public:
    // From now on a write into such a pipe fails instead of ending the process. Programs this
    // process starts still get the usual behaviour.
    static void survive();
};
