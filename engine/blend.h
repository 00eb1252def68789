// Blend tables.
#pragma once

void BlendTablesInit();
void BlendTablesFree();
