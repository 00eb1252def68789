// Session set-up and side records.
#pragma once

void ResetGameSession(int keep);
void InitDefaultNames();
void MapBuffersFree();
