// Video and sound streams of media files, on FFmpeg.
#include "platform/plat_media.h"

#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Films are decoded to 16-bit pixels and sound to PCM, with the state of an open file held in a
// slot that the caller names by index. An open claims a slot, finds the wanted stream and sets up
// its decoder; the reads then go on from where the slot stands and seek when another frame or
// sample is asked for. A video slot keeps the last decoded picture in frame, because a later frame
// may have to repeat it. A close releases the FFmpeg objects first and gives the slot back last.
struct VideoSlot {
    bool             used;
    AVFormatContext* fmt;
    AVCodecContext*  dec;
    SwsContext*      sws;
    AVPacket*        pkt;
    AVFrame*         frame;
    AVFrame*         spare;
    int              stream;
    int              nextFrame;      // the frame the demuxer delivers next; -1 unknown
    int              frameCount;
    AVRational       frameTb;        // one tick = one frame
    std::vector<uint8_t> key;        // per frame: 1 key frame
};

// One open sound stream. Decoded frames rarely match the size a caller asks for, so the surplus
// waits in pending, and pos and pendingAt must move together: a read that starts at pos goes on
// there without a seek.
struct AudioSlot {
    bool             used;
    AVFormatContext* fmt;
    AVCodecContext*  dec;
    SwrContext*      swr;
    AVPacket*        pkt;
    AVFrame*         frame;
    int              stream;
    AVSampleFormat   outFmt;
    int              channels, rate, blockAlign;
    int64_t          sampleCount;
    int64_t          pos;            // sample number of pending[pendingAt]
    bool             eof;
    std::vector<uint8_t> pending;    // converted samples not yet handed out
    size_t           pendingAt;
};

VideoSlot  gVideoSlots[PLAT_MEDIA_SLOTS];
AudioSlot  gAudioSlots[PLAT_MEDIA_SLOTS];
std::mutex gMediaSlotLock;   // guards only the used flags; each slot is one thread's

// Opens the file and a decoder for its first stream of the wanted type, and returns the stream's
// index. On success the caller owns both contexts; on failure everything is released, -1 comes
// back and the out parameters are untouched.
int MediaOpenStream(const char* path, AVMediaType type, AVFormatContext** fmtOut, AVCodecContext** decOut) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path, nullptr, nullptr) < 0) return -1;
    if (avformat_find_stream_info(fmt, nullptr) < 0) { avformat_close_input(&fmt); return -1; }
    int idx = -1;
    for (unsigned i = 0; i < fmt->nb_streams; i++) {
        // Streams other than the first match are marked for discard, so the demuxer need not
        // deliver their packets. The readers still compare stream_index.
        if (idx < 0 && fmt->streams[i]->codecpar->codec_type == type) idx = int(i);
        else fmt->streams[i]->discard = AVDISCARD_ALL;
    }
    if (idx < 0) { avformat_close_input(&fmt); return -1; }
    const AVCodec* codec = avcodec_find_decoder(fmt->streams[idx]->codecpar->codec_id);
    AVCodecContext* dec = codec ? avcodec_alloc_context3(codec) : nullptr;
    // A missing decoder and a failed set-up share this exit, which works because
    // avcodec_free_context accepts a null context.
    if (!dec || avcodec_parameters_to_context(dec, fmt->streams[idx]->codecpar) < 0 ||
        avcodec_open2(dec, codec, nullptr) < 0) {
        avcodec_free_context(&dec);
        avformat_close_input(&fmt);
        return -1;
    }
    *fmtOut = fmt;
    *decOut = dec;
    return idx;
}

// Finding and marking the slot happen under one lock, so two threads opening files at once cannot
// get the same one. Returns -1 when all are taken.
int ClaimSlot(bool video) {
    std::lock_guard<std::mutex> lock(gMediaSlotLock);
    for (int i = 0; i < PLAT_MEDIA_SLOTS; i++) {
        bool& used = video ? gVideoSlots[i].used : gAudioSlots[i].used;
        if (!used) { used = true; return i; }
    }
    return -1;
}

void FreeSlot(bool video, int i) {
    std::lock_guard<std::mutex> lock(gMediaSlotLock);
    if (video) gVideoSlots[i].used = false; else gAudioSlots[i].used = false;
}

// Null for an index out of range, a free slot, or one that is claimed but has no open file yet.
// The public functions rely on this to turn down -1 or a handle already closed.
VideoSlot* VideoAt(int slot) {
    if (slot < 0 || slot >= PLAT_MEDIA_SLOTS || !gVideoSlots[slot].used || !gVideoSlots[slot].fmt) return nullptr;
    return &gVideoSlots[slot];
}
AudioSlot* AudioAt(int slot) {
    if (slot < 0 || slot >= PLAT_MEDIA_SLOTS || !gAudioSlots[slot].used || !gAudioSlots[slot].fmt) return nullptr;
    return &gAudioSlots[slot];
}

// Frame number of a packet, from its time stamp.
int64_t VideoPacketFrame(VideoSlot* v, const AVPacket* p) {
    // The presentation time is preferred and the decoding time stands in when a packet has none.
    // With neither, the result is -1 and the caller has to count on from the packet before.
    int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    if (ts == AV_NOPTS_VALUE) return -1;
    AVStream* st = v->fmt->streams[v->stream];
    // Streams may begin at a time other than zero; taking the start off makes the first picture
    // frame 0.
    if (st->start_time != AV_NOPTS_VALUE) ts -= st->start_time;
    // Rounding to the nearest frame absorbs coarse time stamps. At 15 frames a second in
    // milliseconds, frame 2 is stamped 133, which is 1.995 frames; cutting it off would give frame
    // 1.
    return av_rescale_q_rnd(ts, st->time_base, v->frameTb, AVRounding(AV_ROUND_NEAR_INF));
}

// Next packet of the video stream, 0 when one was read.
int VideoReadPacket(VideoSlot* v) {
    for (;;) {
        // The packet is reused, so what it held from the round before is released first.
        av_packet_unref(v->pkt);
        if (av_read_frame(v->fmt, v->pkt) < 0) return -1;
        if (v->pkt->stream_index == v->stream) return 0;
    }
}

// Writes the slot's current picture to the caller's pixels; 0 when done, -1 when it cannot be
// converted.
int VideoConvert(VideoSlot* v, uint16_t* pixels, int pitch, int is555) {
    AVFrame* f = v->frame;
    AVCodecParameters* par = v->fmt->streams[v->stream]->codecpar;
    // The caller learned the picture size from the stream parameters at opening. A frame of
    // another size would not fit that buffer, so it is refused.
    if (f->width != par->width || f->height != par->height) return -1;
    if (f->format == AV_PIX_FMT_PAL8 && f->data[1]) {
        // Palette frames map exactly, without the scaler's colour-space round trip.
        uint16_t lut[256];
        const uint32_t* pal = reinterpret_cast<const uint32_t*>(f->data[1]);
        for (int i = 0; i < 256; i++) {
            // A palette entry is 32 bits with red above green above blue; the top byte is ignored.
            // For red 255, green 128, blue 64 the result is 0x7E08 as RGB555 and 0xFC08 as RGB565,
            // where green keeps six bits.
            uint32_t c = pal[i], r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            lut[i] = is555 ? uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3)
                           : uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        }
        for (int y = 0; y < f->height; y++) {
            // Rows are found by the line size and the pitch, not the width, since either side may
            // pad its rows.
            const uint8_t* s = f->data[0] + size_t(y) * f->linesize[0];
            uint16_t* d = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + size_t(y) * pitch);
            for (int x = 0; x < f->width; x++) d[x] = lut[s[x]];
        }
        return 0;
    }
    // The scaler is kept between frames and rebuilt by this call when the size, source format or
    // is555 differs. Both sizes are equal, so just the pixel format changes.
    v->sws = sws_getCachedContext(v->sws, f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
                                  is555 ? AV_PIX_FMT_RGB555LE : AV_PIX_FMT_RGB565LE, SWS_POINT, nullptr,
                                  nullptr, nullptr);
    if (!v->sws) return -1;
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
    int dstPitch[4] = {pitch, 0, 0, 0};
    sws_scale(v->sws, f->data, f->linesize, 0, f->height, dst, dstPitch);
    return 0;
}

}  // namespace

// Sets up a slot for the file's first video stream and fills info. When it fails, *slot is -1,
// info is unwritten and the claimed slot is free again.
int PlatVideoOpen(const char* hostPath, int* slot, PlatVideoInfo* info) {
    *slot = -1;
    int s = ClaimSlot(true);
    if (s < 0) return -1;
    VideoSlot* v = &gVideoSlots[s];
    int idx = MediaOpenStream(hostPath, AVMEDIA_TYPE_VIDEO, &v->fmt, &v->dec);
    if (idx < 0) { v->fmt = nullptr; FreeSlot(true, s); return -1; }
    v->stream = idx;
    AVStream* st = v->fmt->streams[idx];
    // The average rate is tried first, then the stream's base rate, and at last one frame per tick
    // of its time base.
    AVRational rate = st->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = st->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = av_inv_q(st->time_base);
    if (rate.num <= 0 || rate.den <= 0 || st->codecpar->width <= 0 || st->codecpar->height <= 0 ||
        st->codecpar->width > 4096 || st->codecpar->height > 4096) {
        // The contexts go before the slot is freed, because another thread may claim it as soon as
        // the flag drops.
        avcodec_free_context(&v->dec);
        avformat_close_input(&v->fmt);
        FreeSlot(true, s);
        return -1;
    }
    v->frameTb = av_inv_q(rate);
    // The key frames come from the file's index; a file without one counts every frame as key,
    // so seeking then falls back on the demuxer.
    int entries = avformat_index_get_entries_count(st);
    // The frame count comes from the header, else from the number of index entries, else from the
    // duration. The cap also bounds the size of the key table.
    int64_t count = st->nb_frames > 0 ? st->nb_frames : 0;
    if (count == 0 && entries > 0) count = entries;
    if (count == 0 && st->duration != AV_NOPTS_VALUE) count = av_rescale_q(st->duration, st->time_base, v->frameTb);
    if (count > 1000000) count = 1000000;
    v->frameCount = int(count);
    v->key.assign(size_t(count), entries > 0 ? 0 : 1);
    for (int i = 0; i < entries; i++) {
        const AVIndexEntry* e = avformat_index_get_entry(st, i);
        if (!e) continue;
        // Index times become frame numbers in the same way as packet times, so both agree on which
        // frame is meant.
        int64_t ts = e->timestamp;
        if (st->start_time != AV_NOPTS_VALUE) ts -= st->start_time;
        int64_t f = av_rescale_q_rnd(ts, st->time_base, v->frameTb, AVRounding(AV_ROUND_NEAR_INF));
        // Entries that fall outside the counted frames are ignored; they would index past the
        // table.
        if (f >= 0 && f < count && (e->flags & AVINDEX_KEYFRAME)) v->key[size_t(f)] = 1;
    }
    // Frame 0 counts as a key frame whatever the index says, so walking back from a later frame
    // always reaches one.
    if (count > 0) v->key[0] = 1;
    v->pkt = av_packet_alloc();
    v->frame = av_frame_alloc();
    v->spare = av_frame_alloc();
    // The demuxer stands at the start, so decoding frame 0 first needs no seek.
    v->nextFrame = 0;
    v->sws = nullptr;
    info->width = st->codecpar->width;
    info->height = st->codecpar->height;
    info->frameCount = v->frameCount;
    info->rateNum = rate.num;
    info->rateDen = rate.den;
    // Frames times 1000 times the denominator, over the numerator: 300 frames at 30000/1001 last
    // 10010 ms.
    info->lengthMs = uint32_t(av_rescale(count, int64_t(1000) * rate.den, rate.num));
    *slot = s;
    return 0;
}

// Does nothing for a handle that is not open. FreeSlot comes last, since the slot may be claimed
// again right after it.
void PlatVideoClose(int slot) {
    VideoSlot* v = VideoAt(slot);
    if (!v) return;
    sws_freeContext(v->sws);
    av_frame_free(&v->frame);
    av_frame_free(&v->spare);
    av_packet_free(&v->pkt);
    avcodec_free_context(&v->dec);
    avformat_close_input(&v->fmt);
    v->key.clear();
    v->sws = nullptr;
    FreeSlot(true, slot);
}

// Frames outside the film, and handles that are not open, count as not key.
int PlatVideoIsKeyFrame(int slot, int frame) {
    VideoSlot* v = VideoAt(slot);
    if (!v || frame < 0 || frame >= v->frameCount) return 0;
    return v->key[size_t(frame)];
}

// Negative results tell the stage: -1 a bad handle or frame number, -2 a failed seek, -3 the frame
// not reached, -4 a packet the decoder refused, -5 a failed conversion.
int PlatVideoDecode(int slot, int frame, int preroll, uint16_t* pixels, int pitch, int is555) {
    VideoSlot* v = VideoAt(slot);
    if (!v || frame < 0 || frame >= v->frameCount) return -1;
    // After frame 9, a request for 10 just reads on, while 9 again or 25 has to seek.
    if (frame != v->nextFrame) {
        AVStream* st = v->fmt->streams[v->stream];
        // The reverse of the packet numbering: frame to stream time, with the start time put back.
        // The backward flag lands at or before the frame, so the decoder can build up to it.
        int64_t ts = av_rescale_q(frame, v->frameTb, st->time_base);
        if (st->start_time != AV_NOPTS_VALUE) ts += st->start_time;
        if (av_seek_frame(v->fmt, v->stream, ts, AVSEEK_FLAG_BACKWARD) < 0) return -2;
        // The decoder still holds reference pictures from the old position; they must not mix with
        // packets from the new one.
        avcodec_flush_buffers(v->dec);
        v->nextFrame = -1;
    }
    // Packets before the wanted one (after a seek that landed on an earlier key frame) only
    // feed the decoder.
    for (int guard = 0; guard < 100000; guard++) {
        if (VideoReadPacket(v) != 0) { v->nextFrame = -1; return -3; }
        int64_t at = VideoPacketFrame(v, v->pkt);
        // A packet without a time stamp takes the number that was due next. Right after a seek
        // that is unknown too, and the frame cannot be placed.
        if (at < 0) at = v->nextFrame;
        if (at < 0) return -3;
        // Stored before the checks below, so it matches the demuxer's position even when this call
        // fails.
        v->nextFrame = int(at + 1);
        // The packet already lies beyond the wanted frame, so reading further cannot find it.
        if (at > frame) return -3;
        // An empty chunk repeats the picture before it; sending it would end the stream.
        if (v->pkt->size == 0) {
            if (at < frame) continue;
            if (preroll) return 0;
            if (!v->frame->data[0]) return 1;
            return VideoConvert(v, pixels, pitch, is555) == 0 ? 0 : -5;
        }
        if (avcodec_send_packet(v->dec, v->pkt) < 0) return -4;
        // The newest picture the decoder gives for this packet; a failed receive clears its frame.
        bool got = false;
        while (avcodec_receive_frame(v->dec, v->spare) == 0) {
            // av_frame_move_ref overwrites its target without releasing it, hence the unref first.
            // The move leaves spare empty for the next round.
            av_frame_unref(v->frame);
            av_frame_move_ref(v->frame, v->spare);
            got = true;
        }
        if (at < frame) continue;
        if (preroll) return 0;
        if (!got && !v->frame->data[0]) return 1;   // the last picture stands in for a late one
        return VideoConvert(v, pixels, pitch, is555) == 0 ? 0 : -5;
    }
    return -3;
}

// Sets up a slot for the file's first sound stream. The sample rate stays that of the file, so
// sample numbers mean the same before and after conversion; channels and sample format may change.
int PlatAudioOpen(const char* hostPath, int* slot, PlatAudioInfo* info) {
    *slot = -1;
    int s = ClaimSlot(false);
    if (s < 0) return -1;
    AudioSlot* a = &gAudioSlots[s];
    int idx = MediaOpenStream(hostPath, AVMEDIA_TYPE_AUDIO, &a->fmt, &a->dec);
    if (idx < 0) { a->fmt = nullptr; FreeSlot(false, s); return -1; }
    a->stream = idx;
    AVStream* st = a->fmt->streams[idx];
    AVCodecContext* dec = a->dec;
    // More than two channels are mixed down to stereo.
    a->channels = dec->ch_layout.nb_channels >= 2 ? 2 : 1;
    a->rate = dec->sample_rate;
    // 8-bit sound stays 8-bit; other formats are converted to 16-bit.
    a->outFmt = dec->sample_fmt == AV_SAMPLE_FMT_U8 || dec->sample_fmt == AV_SAMPLE_FMT_U8P ? AV_SAMPLE_FMT_U8
                                                                                            : AV_SAMPLE_FMT_S16;
    // 16-bit stereo gives 4 bytes, 8-bit mono 1.
    a->blockAlign = a->channels * (a->outFmt == AV_SAMPLE_FMT_U8 ? 1 : 2);
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, a->channels);
    a->swr = nullptr;
    // The rate is checked before the converter is built. The failure path may run with no
    // converter made, which swr_free accepts.
    if (a->rate <= 0 || a->rate > 384000 || dec->ch_layout.nb_channels <= 0 ||
        swr_alloc_set_opts2(&a->swr, &outLayout, a->outFmt, a->rate, &dec->ch_layout, dec->sample_fmt,
                            dec->sample_rate, 0, nullptr) < 0 ||
        swr_init(a->swr) < 0) {
        swr_free(&a->swr);
        avcodec_free_context(&a->dec);
        avformat_close_input(&a->fmt);
        FreeSlot(false, s);
        return -1;
    }
    // The length comes from the stream, else from the whole file in microseconds, else stays 0. A
    // file of 2500000 microseconds at 44100 Hz gives 110250 samples.
    int64_t n = 0;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) n = av_rescale_q(st->duration, st->time_base, AVRational{1, a->rate});
    else if (a->fmt->duration != AV_NOPTS_VALUE && a->fmt->duration > 0) n = av_rescale(a->fmt->duration, a->rate, AV_TIME_BASE);
    a->sampleCount = n;
    a->pkt = av_packet_alloc();
    a->frame = av_frame_alloc();
    a->pos = 0;
    a->eof = false;
    a->pending.clear();
    a->pendingAt = 0;
    info->channels = a->channels;
    info->rate = a->rate;
    info->bits = a->outFmt == AV_SAMPLE_FMT_U8 ? 8 : 16;
    info->blockAlign = a->blockAlign;
    info->sampleCount = n;
    info->lengthMs = uint32_t(av_rescale(n, 1000, a->rate));
    *slot = s;
    return 0;
}

void PlatAudioClose(int slot) {
    AudioSlot* a = AudioAt(slot);
    if (!a) return;
    swr_free(&a->swr);
    av_frame_free(&a->frame);
    av_packet_free(&a->pkt);
    avcodec_free_context(&a->dec);
    avformat_close_input(&a->fmt);
    a->pending.clear();
    FreeSlot(false, slot);
}

namespace {

// Decodes the next packet's samples onto pending. 0 when some were added, -1 at the end.
int AudioDecodeMore(AudioSlot* a, int64_t* firstSample) {
    for (int guard = 0; guard < 100000; guard++) {
        // The decoder is emptied before it is fed, because one packet can yield several frames.
        int r = avcodec_receive_frame(a->dec, a->frame);
        if (r == 0) {
            if (firstSample) {
                int64_t ts = a->frame->best_effort_timestamp;
                AVStream* st = a->fmt->streams[a->stream];
                *firstSample = ts == AV_NOPTS_VALUE ? -1 : av_rescale_q(ts, st->time_base, AVRational{1, a->rate});
                // Cleared after the first frame, so a later round cannot overwrite the position
                // with that of a following frame.
                firstSample = nullptr;
            }
            // An upper bound that includes samples the converter still holds. Pending grows by it
            // and is then trimmed to what was really written.
            int outMax = swr_get_out_samples(a->swr, a->frame->nb_samples);
            if (outMax <= 0) continue;
            size_t at = a->pending.size();
            a->pending.resize(at + size_t(outMax) * a->blockAlign);
            // Taken after the resize, which may move the buffer.
            uint8_t* out = a->pending.data() + at;
            int got = swr_convert(a->swr, &out, outMax, const_cast<const uint8_t**>(a->frame->extended_data),
                                  a->frame->nb_samples);
            a->pending.resize(at + size_t(got > 0 ? got : 0) * a->blockAlign);
            if (got > 0) return 0;
            continue;
        }
        if (r == AVERROR_EOF) return -1;
        // A null packet tells the decoder that no more input follows. It then gives out the frames
        // it holds back and reports the end, which finishes the loop.
        if (a->eof) { avcodec_send_packet(a->dec, nullptr); continue; }
        av_packet_unref(a->pkt);
        int rd = av_read_frame(a->fmt, a->pkt);
        // A failed read counts as the end of the file, whatever its cause.
        if (rd < 0) { a->eof = true; avcodec_send_packet(a->dec, nullptr); continue; }
        if (a->pkt->stream_index != a->stream) continue;
        if (avcodec_send_packet(a->dec, a->pkt) < 0) continue;   // a damaged packet is skipped
    }
    return -1;
}

}  // namespace

// Copies from pending and decodes more whenever that runs dry. Reading on from the last sample
// returned costs no seek.
int PlatAudioRead(int slot, int64_t first, int count, void* out) {
    AudioSlot* a = AudioAt(slot);
    if (!a || count < 0 || first < 0) return -1;
    if (first != a->pos) {
        // A jump: seek to the nearest point before and drop what comes before `first`.
        AVStream* st = a->fmt->streams[a->stream];
        int64_t ts = av_rescale_q(first, AVRational{1, a->rate}, st->time_base);
        // When there is no point before the wanted time, the second try goes to time 0.
        if (av_seek_frame(a->fmt, a->stream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
            av_seek_frame(a->fmt, a->stream, 0, AVSEEK_FLAG_BACKWARD) < 0)
            return -1;
        avcodec_flush_buffers(a->dec);
        // Initialising the converter again drops samples it kept from the old position.
        swr_init(a->swr);
        a->pending.clear();
        a->pendingAt = 0;
        a->eof = false;
        int64_t at = -1;
        // Nothing can be decoded from there, as past the end: no samples, but the position is
        // taken over.
        if (AudioDecodeMore(a, &at) != 0) { a->pos = first; return 0; }
        // With an unknown start, or one after the wanted sample, nothing is dropped and the sound
        // is taken to begin at first.
        if (at < 0 || at > first) at = first;
        // If the frame found starts at sample 47104 and 48000 is wanted, 896 samples go, which is
        // 3584 bytes in 16-bit stereo.
        size_t drop = size_t(first - at) * a->blockAlign;
        while (a->pending.size() < drop && AudioDecodeMore(a, nullptr) == 0) {}
        // The stream may end before the wanted sample; the limit keeps pendingAt inside the
        // buffer, so the subtraction below cannot wrap.
        a->pendingAt = drop < a->pending.size() ? drop : a->pending.size();
        a->pos = first;
    }
    uint8_t* dst = static_cast<uint8_t*>(out);
    size_t want = size_t(count) * a->blockAlign, done = 0;
    while (done < want) {
        size_t have = a->pending.size() - a->pendingAt;
        // The buffer is emptied once it is used up, which keeps it from growing over a long track.
        if (have == 0) {
            a->pending.clear();
            a->pendingAt = 0;
            if (AudioDecodeMore(a, nullptr) != 0) break;
            continue;
        }
        // What is not needed stays for the next call: with frames of 1152 samples, a request for
        // 2048 decodes two and leaves 256.
        size_t n = have < want - done ? have : want - done;
        memcpy(dst + done, a->pending.data() + a->pendingAt, n);
        a->pendingAt += n;
        done += n;
    }
    int samples = int(done / a->blockAlign);
    // Advances by what was delivered, not by count, so that pos still names the next pending
    // sample after a short read.
    a->pos += samples;
    return samples;
}
