#pragma once

// Moves data from the older locations (~/.zuv/ and the "zuv-notch-ui" and
// "com.zuvnotch.app" folders in $XDG_DATA_HOME) into ~/.zuvapp/, once per
// process, before the first store reads it. Nothing is ever overwritten: an
// entry moves only when nothing exists at its target, and every failure
// leaves the source where it was for the next launch to try again.
class ZuvAppMigration {
public:
    // Runs `run()` the first time only; the stores call this.
    static void runIfNeeded();
    static void run();
};
