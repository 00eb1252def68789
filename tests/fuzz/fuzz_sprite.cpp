// The sprite bank reader on any bytes: a 12-byte index entry, then the bank file. Whatever
// it accepts is then drawn, sprite by sprite, into a small picture.
#include "engine/blend.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 13) return 0;
    static bool once = false;
    if (!once) { BankFirstSpriteDefaults(); BlendBuildTables(565); once = true; }
    BankIndexEntry e;
    memcpy(&e, data, 12);
    int bank = data[12] % 60;
    SpritePoolsAlloc(1 << 16, 1 << 14);
    uint32_t P = 16, Q = 512;
    if (!BankParse(bank, data + 13, uint32_t(size - 13), &e, &P, &Q)) {
        static uint16_t image[2 + 64 * 64];
        image[0] = 64;
        image[1] = 64;
        int first = gBankFirstSprite[bank];
        for (uint32_t k = 0; k < e.offsetBytes / 4 && k < 400; k++)
            SpriteDrawToImage(image, first + int(k), int(k % 7) * 9 - 20, int(k % 5) * 11 - 20);
    }
    BankFreeAll();
    return 0;
}
