// Game loop: the frame of the real-time game and of the network wait.
#pragma once

void GameFrame();
void NetWaitFrame();
