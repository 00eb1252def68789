// The synchronised pause of a network game (game state 8) as the player sees it.
#pragma once

void NetPauseInstall();     // the pause's frame hook of the network dialogs
void NetPauseFrameDraw();   // one frame: the still game under the waiting banner
