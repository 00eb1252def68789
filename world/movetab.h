// Movement tables and path work buffers.
#pragma once

void FreePathBuffers();
void RegionGraphFree();
