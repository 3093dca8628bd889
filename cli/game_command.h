#pragma once

class Args;
class ZuvClient;

// Starts a mini-game in the notch and prints its result once it ends.
void cmdGame(const ZuvClient& client, const Args& args);
