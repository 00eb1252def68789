// The demo films (run-length 8-bit AVI frames with PCM sound), the new-game subtitle text, the
// menus' FLC animation and the two music tracks.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/db_films.h"


namespace {

// Copies exactly four bytes, which is why shorter tags are passed padded with a space, as in "fmt
// " and "AVI ".
void PutTag(DbBytes& b, const char* tag) { DbPutBytes(b, tag, 4); }

// A RIFF chunk: tag, size, data, pad byte.
void PutChunk(DbBytes& b, const char* tag, const DbBytes& data) {
    // The size field counts the data alone, without the eight header bytes or the pad byte. A
    // 5-byte body is written as size 5 but takes 14 bytes, so the next chunk starts on an even
    // offset as RIFF requires.
    PutTag(b, tag);
    DbPutU32(b, uint32_t(data.size()));
    DbPutBytes(b, data.data(), data.size());
    if (data.size() & 1) DbPutU8(b, 0);
}

// Builds only the inside of a list, the type followed by the body. The caller passes the result to
// PutChunk with the tag "LIST" to get the header and size.
DbBytes List(const char* type, const DbBytes& body) {
    DbBytes l;
    PutTag(l, type);
    DbPutBytes(l, body.data(), body.size());
    return l;
}

// 5 x 5 capitals for the titles.
struct Glyph { char c; const char* rows[5]; };
// Each row string must hold five characters, since DrawTitle indexes all five columns. A new title
// letter needs an entry here, otherwise it shows as a gap.
const Glyph gGlyphs[] = {
    {'A', {" ### ", "#   #", "#####", "#   #", "#   #"}},
    {'E', {"#####", "#    ", "#### ", "#    ", "#####"}},
    {'G', {" ####", "#    ", "#  ##", "#   #", " ### "}},
    {'H', {"#   #", "#   #", "#####", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "#####"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", " ### "}},
    {'R', {"#### ", "#   #", "#### ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", " ### ", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "# # #", "## ##", "#   #"}},
};

void DrawTitle(std::vector<uint8_t>& px, int w, int h, const char* text, int y, int scale, uint8_t colour) {
    int len = int(strlen(text));
    // Each character takes a cell of six columns, five for the glyph and one for the gap.
    // "VELMORA" at scale 2 is 7 * 12 = 84 pixels wide, so on a 160-pixel picture it starts at x =
    // 38.
    int x0 = (w - len * 6 * scale) / 2;
    for (int i = 0; i < len; i++) {
        const Glyph* g = nullptr;
        for (const Glyph& c : gGlyphs) if (c.c == text[i]) g = &c;
        // A character without a glyph, such as a space, draws nothing but still uses up its cell,
        // because positions come from i.
        if (!g) continue;
        for (int r = 0; r < 5; r++)
            for (int c = 0; c < 5; c++) {
                if (g->rows[r][c] != '#') continue;
                for (int dy = 0; dy < scale; dy++)
                    for (int dx = 0; dx < scale; dx++) {
                        int x = x0 + (i * 6 + c) * scale + dx, yy = y + r * scale + dy;
                        // Clipping each pixel lets a title that is too wide or too low be cut off
                        // instead of writing outside px. When the text is wider than the picture,
                        // x0 is negative.
                        if (x >= 0 && x < w && yy >= 0 && yy < h) px[size_t(yy) * w + x] = colour;
                    }
            }
    }
}

}  // namespace

DbBytes DbUtf16Text(const char* text) {
    DbBytes b;
    // The byte order mark comes first so that a reader can recognise the text as UTF-16.
    DbPutU16(b, 0xFEFF);
    // Each input byte becomes one 16-bit unit, so the input is taken as Latin-1 and not UTF-8. The
    // cast to uint8_t keeps bytes above 127 from being sign-extended. No terminator is written.
    for (const char* p = text; *p; p++) DbPutU16(b, uint8_t(*p));
    return b;
}

DbBytes DbWavFile(int rate, int bits, int channels, const DbBytes& pcm) {
    DbBytes fmt, body, file;
    // Bytes for one sample across all channels: 16-bit mono gives 2, 16-bit stereo gives 4.
    int align = channels * bits / 8;
    // Format tag 1 is plain PCM.
    DbPutU16(fmt, 1);
    DbPutU16(fmt, channels);
    DbPutU32(fmt, rate);
    DbPutU32(fmt, rate * align);
    DbPutU16(fmt, align);
    DbPutU16(fmt, bits);
    PutTag(body, "WAVE");
    PutChunk(body, "fmt ", fmt);
    PutChunk(body, "data", pcm);
    // The outer chunk is written last because its size must cover the "WAVE" tag and both inner
    // chunks.
    PutChunk(file, "RIFF", body);
    return file;
}

// A rising and falling tone with a beat every half second.
DbBytes DbFilmPcm(const DbFilmSpec& s, int samples) {
    // The samples argument counts moments in time, so the result holds samples * channels * bits /
    // 8 bytes. Only the seed and audio fields of the spec are read, and audioRate must not be zero
    // because it is a divisor.
    DbBytes pcm;
    // The seed sets the pitch: seed 0 gives 220 Hz and seed 2 gives 330 Hz. The sweep below then
    // moves it up to a quarter above or below that.
    double base = 220.0 + 55.0 * s.seed;
    double phase = 0;
    for (int i = 0; i < samples; i++) {
        double t = double(i) / s.audioRate;
        double f = base * (1.0 + 0.25 * std::sin(t * 2.0));
        // The phase is summed step by step instead of being computed as f * t. With a changing
        // frequency this keeps the wave continuous from one sample to the next.
        phase += 2 * M_PI * f / s.audioRate;
        // The first 0.1 s of each half second is twice as loud, which makes the beat.
        double env = (std::fmod(t, 0.5) < 0.1) ? 0.6 : 0.3;
        double v = std::sin(phase) * env;
        for (int c = 0; c < s.audioChannels; c++) {
            // Channels after the first run at 1.5 times the phase, so the two sides of a stereo
            // film can be told apart by ear.
            double vc = c ? std::sin(phase * 1.5) * env : v;
            // 8-bit PCM is unsigned around 128 while 16-bit PCM is signed. With the peak envelope
            // of 0.6 the values stay within 68 to 188, or within 7200 either side of zero, so
            // neither form clips.
            if (s.audioBits == 8) DbPutU8(pcm, uint32_t(128 + int(vc * 100)));
            else DbPutU16(pcm, uint16_t(int16_t(vc * 12000)));
        }
    }
    return pcm;
}

void DbFilmPalette(int seed, uint8_t pal[256][3]) {
    memset(pal, 0, 256 * 3);
    const uint8_t base[8][3] = {
        {0, 0, 0},     {16, 24, 64},  {200, 40, 40}, {40, 200, 60},
        {240, 220, 60}, {255, 255, 255}, {60, 120, 230}, {180, 80, 200},
    };
    for (int i = 0; i < 8; i++) memcpy(pal[i], base[i], 3);
    // The seed changes only the blue of the background entry, so each film gets its own shade: 64
    // for seed 0, 184 for seed 3. Seeds above 4 would wrap the byte.
    pal[1][2] = uint8_t(64 + 40 * seed);
    for (int i = 8; i < 256; i++) {
        pal[i][0] = uint8_t(i);
        pal[i][1] = uint8_t(255 - i);
        // The blue ramp wraps in the byte: entry 86 gives 258, stored as 2.
        pal[i][2] = uint8_t(i * 3);
    }
}

// Background 1, a square and a bar moving, the title in colour 4 that appears after the first
// key frame and a frame counter strip along the bottom.
void DbFilmPicture(const DbFilmSpec& s, int frame, std::vector<uint8_t>& px) {
    // The picture depends only on the spec and the frame number. The width must be larger than h /
    // 5 and the height at least 3, or the remainders below would divide by zero.
    int w = s.width, h = s.height;
    px.assign(size_t(w) * h, 1);
    int sq = h / 5;
    // The remainder by w - sq keeps the whole square inside the picture. At 160 x 120 the square
    // is 24 wide and sx stays below 136.
    int sx = (frame * 7 * w / 100 + s.seed * 13) % (w - sq);
    // The square moves down 3 rows a frame and wraps after h / 3 rows. At height 120 its top stays
    // within rows 20 to 59, so the fill loop needs no clipping.
    int sy = h / 6 + (frame * 3 % (h / 3));
    for (int y = sy; y < sy + sq; y++)
        for (int x = sx; x < sx + sq; x++) px[size_t(y) * w + x] = 2;
    // The bar enters at the right edge and moves left, wrapping after a full width. Its right end
    // can pass the edge, hence the x < w test in the loop, and its colour alternates between 3 and
    // 6 with each frame.
    int bx = w - 1 - (frame * 5 * w / 100) % w;
    for (int y = h / 2; y < h / 2 + h / 8; y++)
        for (int x = bx; x < bx + w / 10 && x < w; x++) px[size_t(y) * w + x] = uint8_t(3 + (frame & 1) * 3);
    DrawTitle(px, w, h, s.title, h * 2 / 3, w >= 320 ? 3 : 2, 4);
    // The strip grows by 4 pixels a frame, so frame 0 has none and frame 10 has 40. It is drawn
    // after the other shapes and so lies on top of them.
    for (int x = 0; x < w && x < frame * 4; x++) px[size_t(h - 2) * w + x] = 5;
}

// BI_RLE8, bottom-up. A key frame codes every pixel; a delta frame skips what did not change.
DbBytes DbRle8Frame(const std::vector<uint8_t>& cur, const std::vector<uint8_t>* prev, int w, int h) {
    // Passing null for prev makes a key frame. Otherwise prev must be the picture the player has
    // on screen and must have the same size as cur, because skipped pixels keep their old value.
    DbBytes b;
    // Rows are coded from the last to the first, since the format stores the bottom line first and
    // the picture buffers are top-down.
    for (int row = h - 1; row >= 0; row--) {
        const uint8_t* c = cur.data() + size_t(row) * w;
        const uint8_t* p = prev ? prev->data() + size_t(row) * w : nullptr;
        int x = 0;
        while (x < w) {
            if (p && c[x] == p[x]) {
                int run = 0;
                while (x + run < w && c[x + run] == p[x + run] && run < 255) run++;
                if (x + run >= w) break;   // the rest of the line stays
                // Escape 0, 2 moves the write position by dx and dy, here run pixels right and no
                // lines. The distance is one byte, so 300 unchanged pixels followed by a change
                // need two skips, 255 and 45.
                DbPutU8(b, 0); DbPutU8(b, 2); DbPutU8(b, run); DbPutU8(b, 0);
                x += run;
                continue;
            }
            // A run ends at a colour change, at 255 pixels, or in a delta frame at the first
            // unchanged pixel, so that the skip branch can take over. Single pixels are coded as
            // runs of one, and the format's literal mode is not used.
            int run = 1;
            while (x + run < w && c[x + run] == c[x] && run < 255 && !(p && c[x + run] == p[x + run])) run++;
            DbPutU8(b, run);
            DbPutU8(b, c[x]);
            x += run;
        }
        // 0, 0 ends a line. The last coded row, row 0, leaves it out because the end-of-bitmap
        // mark 0, 1 follows directly.
        if (row > 0) { DbPutU8(b, 0); DbPutU8(b, 0); }
    }
    DbPutU8(b, 0);
    DbPutU8(b, 1);
    return b;
}

DbBytes DbAviFile(const DbFilmSpec& s) {
    // The spec's fps and keyEvery must not be zero, as both are used as divisors.
    int w = s.width, h = s.height;
    bool audio = s.audioRate > 0;
    int align = s.audioChannels * s.audioBits / 8;
    // Integer division gives each frame the same number of samples: 22050 at 10 fps is 2205, at 12
    // fps 1837. The total is built from this figure, so the slices cut below use up the sound
    // exactly.
    int perFrame = audio ? s.audioRate / s.fps : 0;
    int samples = perFrame * s.frames;
    DbBytes pcm = audio ? DbFilmPcm(s, samples) : DbBytes();

    uint8_t pal[256][3];
    DbFilmPalette(s.seed, pal);

    // movi body and the index.
    DbBytes movi, idx;
    // The list type is put in first, so that movi.size() is the chunk offset counted from the
    // "movi" tag, the base the index uses. The first video chunk therefore has offset 4.
    PutTag(movi, "movi");
    std::vector<uint8_t> prev, cur;
    uint32_t maxChunk = 0;
    for (int f = 0; f < s.frames; f++) {
        DbFilmPicture(s, f, cur);
        bool key = f % s.keyEvery == 0;
        // Frame 0 is a key frame for any keyEvery, so prev is never used before it has been
        // filled.
        DbBytes data = DbRle8Frame(cur, key ? nullptr : &prev, w, h);
        // The index entry must be written before PutChunk appends the data, because movi.size() is
        // the position of the chunk's header only until then. The recorded size leaves out header
        // and padding.
        PutTag(idx, "00dc");
        // Flag 0x10 marks a key frame, a point where a player can start decoding. Sound chunks
        // always carry it since each one stands alone.
        DbPutU32(idx, key ? 0x10 : 0);
        DbPutU32(idx, uint32_t(movi.size()));
        DbPutU32(idx, uint32_t(data.size()));
        PutChunk(movi, "00dc", data);
        if (data.size() > maxChunk) maxChunk = uint32_t(data.size());
        prev = cur;
        if (audio) {
            // Cuts out this frame's share of the sound. With 2205 samples of one byte, frame 1
            // gets bytes 2205 to 4409.
            DbBytes part(pcm.begin() + size_t(f) * perFrame * align, pcm.begin() + size_t(f + 1) * perFrame * align);
            PutTag(idx, "01wb");
            DbPutU32(idx, 0x10);
            DbPutU32(idx, uint32_t(movi.size()));
            DbPutU32(idx, uint32_t(part.size()));
            PutChunk(movi, "01wb", part);
        }
    }

    // The headers are built after the movi data because they need maxChunk, the largest video
    // chunk.
    DbBytes avih;
    // Microseconds per frame, rounded down: 100000 at 10 fps and 83333 at 12 fps.
    DbPutU32(avih, 1000000 / s.fps);
    DbPutU32(avih, uint32_t(maxChunk * s.fps + (audio ? s.audioRate * align : 0)));
    DbPutU32(avih, 0);
    DbPutU32(avih, 0x10 | 0x100);          // has index, interleaved
    DbPutU32(avih, s.frames);
    DbPutU32(avih, 0);
    DbPutU32(avih, audio ? 2 : 1);
    // Suggested read buffer: the largest video chunk plus its 8-byte header.
    DbPutU32(avih, maxChunk + 8);
    DbPutU32(avih, w);
    DbPutU32(avih, h);
    for (int i = 0; i < 4; i++) DbPutU32(avih, 0);

    DbBytes vstrh, vstrf, vstrl;
    PutTag(vstrh, "vids");
    DbPutU32(vstrh, 0);                    // no handler: the format names the codec
    DbPutU32(vstrh, 0);
    DbPutU16(vstrh, 0);
    DbPutU16(vstrh, 0);
    DbPutU32(vstrh, 0);
    // Rate divided by scale is the frame rate, so the length further down is counted in frames.
    DbPutU32(vstrh, 1);                    // scale
    DbPutU32(vstrh, s.fps);                // rate
    DbPutU32(vstrh, 0);
    DbPutU32(vstrh, s.frames);
    DbPutU32(vstrh, maxChunk);
    DbPutU32(vstrh, 0xFFFFFFFF);
    DbPutU32(vstrh, 0);
    DbPutU16(vstrh, 0); DbPutU16(vstrh, 0); DbPutU16(vstrh, w); DbPutU16(vstrh, h);
    // A 40-byte BITMAPINFOHEADER followed by the palette. The positive height means a bottom-up
    // picture, which matches the row order of DbRle8Frame.
    DbPutU32(vstrf, 40);
    DbPutU32(vstrf, w);
    DbPutU32(vstrf, h);
    DbPutU16(vstrf, 1);
    DbPutU16(vstrf, 8);
    DbPutU32(vstrf, 1);                    // BI_RLE8
    DbPutU32(vstrf, uint32_t(w * h));
    DbPutU32(vstrf, 0);
    DbPutU32(vstrf, 0);
    DbPutU32(vstrf, 256);
    DbPutU32(vstrf, 0);
    // Bitmap palettes store blue, green, red and a zero byte, so the RGB entries are written in
    // reverse.
    for (int i = 0; i < 256; i++) { DbPutU8(vstrf, pal[i][2]); DbPutU8(vstrf, pal[i][1]); DbPutU8(vstrf, pal[i][0]); DbPutU8(vstrf, 0); }
    DbBytes vbody;
    PutChunk(vbody, "strh", vstrh);
    PutChunk(vbody, "strf", vstrf);
    DbBytes hdrlBody;
    PutChunk(hdrlBody, "avih", avih);
    PutChunk(hdrlBody, "LIST", List("strl", vbody));

    if (audio) {
        DbBytes astrh, astrf, abody;
        PutTag(astrh, "auds");
        DbPutU32(astrh, 0);
        DbPutU32(astrh, 0);
        DbPutU16(astrh, 0);
        DbPutU16(astrh, 0);
        DbPutU32(astrh, 0);
        // Scale 1 with the sample rate makes the sample the unit of this stream, so its length is
        // given in samples and its sample size is align.
        DbPutU32(astrh, 1);
        DbPutU32(astrh, s.audioRate);
        DbPutU32(astrh, 0);
        DbPutU32(astrh, samples);
        DbPutU32(astrh, perFrame * align);
        DbPutU32(astrh, 0xFFFFFFFF);
        DbPutU32(astrh, align);
        for (int i = 0; i < 4; i++) DbPutU16(astrh, 0);
        DbPutU16(astrf, 1);
        DbPutU16(astrf, s.audioChannels);
        DbPutU32(astrf, s.audioRate);
        DbPutU32(astrf, s.audioRate * align);
        DbPutU16(astrf, align);
        DbPutU16(astrf, s.audioBits);
        // Size of the extra format data, zero for PCM.
        DbPutU16(astrf, 0);
        PutChunk(abody, "strh", astrh);
        PutChunk(abody, "strf", astrf);
        PutChunk(hdrlBody, "LIST", List("strl", abody));
    }

    DbBytes riff;
    PutTag(riff, "AVI ");
    PutChunk(riff, "LIST", List("hdrl", hdrlBody));
    DbBytes moviList;
    // The list header is written by hand, as the "movi" type is already inside the data. No pad
    // byte is needed: the tag is 4 bytes and PutChunk keeps every chunk even.
    PutTag(moviList, "LIST");
    DbPutU32(moviList, uint32_t(movi.size()));
    DbPutBytes(moviList, movi.data(), movi.size());
    DbPutBytes(riff, moviList.data(), moviList.size());
    PutChunk(riff, "idx1", idx);
    DbBytes file;
    PutChunk(file, "RIFF", riff);
    return file;
}

// ---- FLC --------------------------------------------------------------------------------------

DbBytes DbFlcChunk(int type, const DbBytes& body) {
    DbBytes c;
    // An FLC chunk counts its own 6-byte header in its size, unlike RIFF. The size is also rounded
    // up to even and includes the pad byte: a 7-byte body gives 13, stored as 14.
    size_t size = 6 + body.size();
    size_t padded = (size + 1) & ~size_t(1);
    DbPutU32(c, uint32_t(padded));
    DbPutU16(c, type);
    DbPutBytes(c, body.data(), body.size());
    if (padded != size) DbPutU8(c, 0);
    return c;
}

DbBytes DbFlcFrame(const std::vector<DbBytes>& chunks) {
    DbBytes f;
    // The size covers the 16-byte frame header as well as the chunks. Each chunk must already have
    // its own header from DbFlcChunk.
    size_t size = 16;
    for (const DbBytes& c : chunks) size += c.size();
    DbPutU32(f, uint32_t(size));
    DbPutU16(f, 0xF1FA);
    DbPutU16(f, uint32_t(chunks.size()));
    for (int i = 0; i < 8; i++) DbPutU8(f, 0);
    for (const DbBytes& c : chunks) DbPutBytes(f, c.data(), c.size());
    return f;
}

DbBytes DbFlcFile(int width, int height, const std::vector<DbBytes>& frames, bool fli) {
    // The header starts as 128 zero bytes and put16 fills in fields in place, low byte first.
    // Fields not set here stay zero.
    DbBytes b(128, 0);
    size_t size = 128;
    for (const DbBytes& f : frames) size += f.size();
    auto put16 = [&](size_t at, uint32_t v) { b[at] = uint8_t(v); b[at + 1] = uint8_t(v >> 8); };
    // The 32-bit file size is stored as two 16-bit halves, the low one first.
    put16(0, uint32_t(size)); put16(2, uint32_t(size >> 16));
    put16(4, fli ? 0xAF11 : 0xAF12);
    // The frame count leaves out the closing ring frame when there is one (more than one frame).
    put16(6, uint32_t(frames.size() > 1 ? frames.size() - 1 : frames.size()));
    put16(8, width);
    put16(10, height);
    put16(12, 8);
    put16(16, 70);
    for (const DbBytes& f : frames) DbPutBytes(b, f.data(), f.size());
    return b;
}

DbBytes DbFlcPalette(int type, const uint8_t pal[256][3]) {
    DbBytes b;
    // One packet that skips no entries. The count is a single byte, in which 0 stands for 256.
    DbPutU16(b, 1);
    DbPutU8(b, 0);
    DbPutU8(b, 0);   // 256 colours
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++) DbPutU8(b, type == 4 ? pal[i][c] : pal[i][c] >> 2);
    return DbFlcChunk(type, b);
}

DbBytes DbFlcByteRun(const std::vector<uint8_t>& px, int w, int h) {
    DbBytes b;
    for (int y = 0; y < h; y++) {
        const uint8_t* line = px.data() + size_t(y) * w;
        DbBytes packets;
        int count = 0, x = 0;
        while (x < w) {
            int run = 1;
            while (x + run < w && line[x + run] == line[x] && run < 127) run++;
            // Runs shorter than three go into literals, where they cost no more, unless the run
            // reaches the end of the line. Counts stop at 127 to fit a signed byte.
            if (run >= 3 || x + run >= w) {
                DbPutU8(packets, run);
                DbPutU8(packets, line[x]);
                x += run;
            } else {
                int lit = 0;
                while (x + lit < w && lit < 127) {
                    // Looks ahead for three equal pixels, at which point the literal stops so that
                    // the next packet can be a run.
                    int r = 1;
                    while (x + lit + r < w && line[x + lit + r] == line[x + lit] && r < 3) r++;
                    if (r >= 3) break;
                    lit++;
                }
                if (lit == 0) lit = 1;
                DbPutU8(packets, uint8_t(-lit));
                DbPutBytes(packets, line + x, lit);
                x += lit;
            }
            count++;
        }
        DbPutU8(b, count);
        DbPutBytes(b, packets.data(), packets.size());
    }
    return DbFlcChunk(15, b);
}

// Lines that differ, from the first to the last changed one; each as literal packets.
DbBytes DbFlcByteDelta(const std::vector<uint8_t>& prev, const std::vector<uint8_t>& cur, int w, int h) {
    // The two scans trim unchanged lines from the top and bottom. Unchanged lines left in between
    // are still written, with a packet count of 0.
    int first = 0, last = h - 1;
    while (first < h && memcmp(&prev[size_t(first) * w], &cur[size_t(first) * w], w) == 0) first++;
    while (last > first && memcmp(&prev[size_t(last) * w], &cur[size_t(last) * w], w) == 0) last--;
    DbBytes b;
    if (first >= h) { DbPutU16(b, 0); DbPutU16(b, 0); return DbFlcChunk(12, b); }
    DbPutU16(b, first);
    DbPutU16(b, last - first + 1);
    for (int y = first; y <= last; y++) {
        const uint8_t* c = &cur[size_t(y) * w];
        const uint8_t* p = &prev[size_t(y) * w];
        DbBytes packets;
        int count = 0, x = 0, at = 0;
        while (x < w) {
            if (c[x] == p[x]) { x++; continue; }
            int skip = x - at;
            // A skip is one byte, so longer gaps are split by packets of 255 with no pixels, each
            // counted as a packet. If the first change is at x = 300 with three pixels of value 9,
            // the line holds 255 0, then 45 253 9.
            while (skip > 255) { DbPutU8(packets, 255); DbPutU8(packets, 0); skip -= 255; count++; at += 255; }
            int n = 0;
            while (x + n < w && c[x + n] != p[x + n] && n < 127) n++;
            bool same = true;
            for (int i = 1; i < n; i++) same = same && c[x + i] == c[x];
            DbPutU8(packets, skip);
            // The sign is the opposite of DbFlcByteRun: negative repeats one pixel, positive
            // copies literals. A stretch is coded as a repeat only if all its changed pixels are
            // equal.
            if (same && n > 1) { DbPutU8(packets, uint8_t(-n)); DbPutU8(packets, c[x]); }
            else { DbPutU8(packets, n); DbPutBytes(packets, c + x, n); }
            x += n;
            at = x;
            count++;
        }
        DbPutU8(b, count);
        DbPutBytes(b, packets.data(), packets.size());
    }
    return DbFlcChunk(12, b);
}

// Word delta over pixel pairs; unchanged line runs become skip words.
DbBytes DbFlcWordDelta(const std::vector<uint8_t>& prev, const std::vector<uint8_t>& cur, int w, int h) {
    DbBytes b;
    // lines counts only lines that carry packets, not skipped ones. It goes first in the chunk but
    // is known last, which is why the lines are collected in body.
    int lines = 0, skip = 0;
    DbBytes body;
    int words = w / 2;
    for (int y = 0; y < h; y++) {
        const uint8_t* c = &cur[size_t(y) * w];
        const uint8_t* p = &prev[size_t(y) * w];
        bool oddDiff = (w & 1) && c[w - 1] != p[w - 1];
        if (memcmp(c, p, w) == 0) { skip++; continue; }
        // The top two bits tell the words before a line apart. A negative skip has both set: 3
        // unchanged lines give 0xFFFD. Skips are written only when a changed line follows, so
        // unchanged lines at the end cost nothing.
        if (skip) { DbPutU16(body, uint16_t(-skip)); skip = 0; }
        // With an odd width the last pixel belongs to no pair. A word with only the top bit set
        // carries it in the low byte and must come before the packet count. If only that pixel
        // changed, the count is 0.
        if (oddDiff) DbPutU16(body, 0x8000u | c[w - 1]);
        DbBytes packets;
        int count = 0, at = 0, x = 0;
        while (x < words) {
            if (c[2 * x] == p[2 * x] && c[2 * x + 1] == p[2 * x + 1]) { x++; continue; }
            int skipBytes = 2 * (x - at);
            // Skips are in bytes but always cover whole pairs, so the largest step is the even
            // 254, or 127 pairs.
            while (skipBytes > 255) {
                // a zero-length packet carries the extra skip
                DbPutU8(packets, 254); DbPutU8(packets, 0); skipBytes -= 254; count++; at += 127;
            }
            int n = 0;
            while (x + n < words && n < 127 && !(c[2 * (x + n)] == p[2 * (x + n)] && c[2 * (x + n) + 1] == p[2 * (x + n) + 1])) n++;
            DbPutU8(packets, skipBytes);
            // The count is in pairs, so 2 * n bytes follow. It stays positive because only literal
            // packets are produced here.
            DbPutU8(packets, n);
            DbPutBytes(packets, c + 2 * x, 2 * n);
            x += n;
            at = x;
            count++;
        }
        DbPutU16(body, count);
        DbPutBytes(body, packets.data(), packets.size());
        lines++;
    }
    DbPutU16(b, lines);
    DbPutBytes(b, body.data(), body.size());
    return DbFlcChunk(7, b);
}

DbBytes DbFlcRaw(const std::vector<uint8_t>& px) {
    // The pixels are stored uncompressed, so px must hold exactly one full picture.
    DbBytes b(px.begin(), px.end());
    return DbFlcChunk(16, b);
}

// A 48 x 48 planet turning: a disc with bands that move one step a frame.
DbBytes DbBlueFlc() {
    const int w = 48, h = 48, n = 8;
    uint8_t pal[256][3];
    memset(pal, 0, sizeof(pal));
    // Entry 31 reaches 62, 164 and 244, so no component overflows its byte.
    for (int i = 1; i < 32; i++) { pal[i][0] = uint8_t(i * 2); pal[i][1] = uint8_t(40 + i * 4); pal[i][2] = uint8_t(120 + i * 4); }
    std::vector<std::vector<uint8_t>> pics(n);
    for (int f = 0; f < n; f++) {
        pics[f].assign(size_t(w) * h, 0);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                int dx = x - w / 2, dy = y - h / 2;
                if (dx * dx + dy * dy >= 22 * 22) continue;
                // The bands repeat every 4 * 6 = 24 pixels and move 3 pixels a frame, so after 8
                // frames the picture is the same as the first. Changing n, the step or the band
                // width alone would make the loop jump.
                int band = ((x + f * 3) / 6 + y / 12) & 3;
                // Colours run from 4 to 4 + 18 + 4 = 26, inside the 31 entries set above. The
                // upper half is 4 entries brighter.
                pics[f][size_t(y) * w + x] = uint8_t(4 + band * 6 + (dy < 0 ? 4 : 0));
            }
    }
    std::vector<DbBytes> frames;
    // The first frame carries the palette and a complete picture, since there is nothing earlier
    // to take a difference from.
    frames.push_back(DbFlcFrame({DbFlcPalette(4, pal), DbFlcByteRun(pics[0], w, h)}));
    for (int f = 1; f < n; f++) frames.push_back(DbFlcFrame({DbFlcWordDelta(pics[f - 1], pics[f], w, h)}));
    // Turns the last picture back into the first, so that a player can loop without decoding frame
    // 0 again. The file then holds 9 frames, and DbFlcFile writes 8 as the count.
    frames.push_back(DbFlcFrame({DbFlcWordDelta(pics[n - 1], pics[0], w, h)}));   // ring frame
    return DbFlcFile(w, h, frames, false);
}

// ---- The demo set -----------------------------------------------------------------------------

namespace {

// The order must match gDemoFilmFiles, as DbBuildFilms pairs the two tables by index. A new film
// needs an entry in both and a higher loop limit there.
const DbFilmSpec gDemoFilms[] = {
    // title        w    h    fps frames key rate   bits ch seed
    {"VELMORA",    160, 120, 10, 25,    10, 22050, 8,   1, 0},   // intro\LOGO.AVI
    {"INTRO",      320, 240, 12, 42,    12, 22050, 16,  2, 1},   // intro\INTRO.AVI
    {"HUMANS",     320, 240, 10, 30,    10, 22050, 8,   1, 2},   // Intro\NewGameH.avi
    {"ALIENS",     320, 240, 10, 30,    10, 22050, 8,   1, 3},   // Intro\NewGameA.avi
};
// The folder is written once in lower case; the game's names of either case find it.
const char* const gDemoFilmFiles[] = {
    "res\\intro\\LOGO.AVI", "res\\intro\\INTRO.AVI", "res\\intro\\NewGameH.avi", "res\\intro\\NewGameA.avi",
};

const char gNewGameText[] =
    "[200 2200] A new war begins among the stars.\r\n"
    "[300 2000] Build your base. Hold the planet.\r\n";

}  // namespace

// Returns 0 on success and 1 at the first loose file that cannot be written. Files and bank
// entries made before that point stay in place.
int DbBuildFilms() {
    for (int i = 0; i < 4; i++) {
        DbBytes avi = DbAviFile(gDemoFilms[i]);
        if (DbWriteLoose(gDemoFilmFiles[i], avi.data(), avi.size()) != 0) return 1;
    }
    DbBytes sub = DbUtf16Text(gNewGameText);
    DbBankAdd("info\\NEWGAME.TXT", sub, true);
    DbSeed("fuzz_flc", "subtitle", sub.data(), sub.size());

    DbBytes flc = DbBlueFlc();
    DbBankAdd("menu\\BLUE1.FLC", flc, true);
    DbSeed("fuzz_flc", "blue1", flc.data(), flc.size());

    // Two music tracks: the menus play the first, the game the second onwards.
    for (int t = 1; t <= 2; t++) {
        // Only the sound fields and the seed matter here, because DbFilmPcm reads nothing else.
        // Seeds 2 and 4 give base tones of 330 and 440 Hz.
        DbFilmSpec s = {"", 0, 0, 1, 1, 1, 22050, 16, 1, t * 2};
        // Three seconds of sound: 66150 samples, or 132300 bytes in 16-bit mono.
        DbBytes pcm = DbFilmPcm(s, 22050 * 3);
        DbBytes wav = DbWavFile(22050, 16, 1, pcm);
        char name[32];
        snprintf(name, sizeof(name), "music\\track%02d.wav", t);
        if (DbWriteLoose(name, wav.data(), wav.size()) != 0) return 1;
    }
    return 0;
}
