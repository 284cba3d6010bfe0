/*
 * Reads a movie with libavformat, decodes its video with libavcodec, converts its PCM sound
 * directly and scales pictures with libswscale. Asking for the next event reads packets until a
 * frame or sound block is ready, then marks it held. It must be released or discarded before the
 * next request, because there is a single packet, frame and sample buffer to reuse. Rendering
 * works on a held video frame, and rewinding drops whatever is held.
 */
#include "platform/movie_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

struct tov_movie_decoder {
  AVFormatContext* format;
  AVCodecContext* video;
  AVPacket* packet;
  AVFrame* frame;
  SwsContext* scaler;
  AVFrame* converted;
  int video_stream;
  int audio_stream;  // negative without sound
  int audio_channels;
  bool held;
  uint32_t sound_position;  // frames of the current sound packet already handed out
  tov_movie_event event;
  // Set once the file has ended and the decoder was told so; rewinding clears it.
  bool draining;
  // Sized for stereo, the most channels open_streams accepts.
  int16_t samples[kMovieSoundBlockFrames * 2];
  char error[256];
};

namespace {

// Divided by 1000 this is 4,294,967,295, so an accepted duration in milliseconds fits 32 bits.
constexpr int64_t kMaxDurationUs = 4294967295999ll;

void set_error(char* out, size_t size, const char* step, int code) {
  char text[64];
  if (av_strerror(code, text, sizeof text) < 0) std::snprintf(text, sizeof text, "error %d", code);
  std::snprintf(out, size, "%s: %s (%d)", step, text, code);
}

int fail(tov_movie_decoder* d, const char* step, int code) {
  set_error(d->error, sizeof d->error, step, code);
  return -1;
}

// The damaged files a player meets are reported through the error text, not FFmpeg's log.
void quiet_library_log() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// May fail with the decoder half built; the caller closes it then. The info is filled in only
// after every check has passed.
int open_streams(tov_movie_decoder* d, const char* path, tov_movie_info* info) {
  int r = avformat_open_input(&d->format, path, nullptr, nullptr);
  if (r < 0) return fail(d, "open movie", r);
  r = avformat_find_stream_info(d->format, nullptr);
  if (r < 0) return fail(d, "read stream information", r);

  r = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (r < 0) return fail(d, "find video stream", r);
  d->video_stream = r;
  const AVCodecParameters* vpar = d->format->streams[r]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(vpar->codec_id);
  if (!codec) return fail(d, "allocate video decoder", AVERROR_DECODER_NOT_FOUND);
  d->video = avcodec_alloc_context3(codec);
  if (!d->video) return fail(d, "allocate video decoder", AVERROR(ENOMEM));
  r = avcodec_parameters_to_context(d->video, vpar);
  if (r < 0) return fail(d, "configure video decoder", r);
  d->video->thread_count = 1;
  r = avcodec_open2(d->video, codec, nullptr);
  if (r < 0) return fail(d, "open video decoder", r);
  if (d->video->width < 1 || d->video->height < 1)
    return fail(d, "invalid video dimensions", AVERROR_INVALIDDATA);

  int rate = 0;
  r = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  // Only a missing audio stream means a silent movie; other errors fail the open.
  if (r == AVERROR_STREAM_NOT_FOUND) {
    d->audio_stream = -1;
  } else if (r < 0) {
    return fail(d, "find audio stream", r);
  } else {
    const AVCodecParameters* apar = d->format->streams[r]->codecpar;
    const int channels = apar->ch_layout.nb_channels;
    // No audio decoder is opened: the packet bytes are taken as samples, which holds only for this
    // codec.
    if (apar->codec_id != AV_CODEC_ID_PCM_U8 || channels < 1 || channels > 2 || apar->sample_rate < 1)
      return fail(d, "unsupported movie audio format", AVERROR_INVALIDDATA);
    d->audio_stream = r;
    d->audio_channels = channels;
    rate = apar->sample_rate;
  }

  d->packet = av_packet_alloc();
  d->frame = av_frame_alloc();
  if (!d->packet || !d->frame) return fail(d, "allocate decode buffers", AVERROR(ENOMEM));

  // In microseconds. An unknown duration is a large negative value in FFmpeg and is refused here
  // as well.
  const int64_t duration = d->format->duration;
  if (duration < 0 || duration > kMaxDurationUs)
    return fail(d, "invalid movie duration", AVERROR_INVALIDDATA);

  info->width = static_cast<uint32_t>(d->video->width);
  info->height = static_cast<uint32_t>(d->video->height);
  info->audio_rate = static_cast<uint32_t>(rate);
  info->audio_channels = d->audio_stream >= 0 ? static_cast<uint32_t>(d->audio_channels) : 0;
  info->duration_ms = static_cast<uint64_t>(duration) / 1000;
  return 0;
}

// The size test matters because an emptied packet's stream index says nothing.
bool holds_sound_packet(const tov_movie_decoder* d) {
  return d->packet->size > 0 && d->audio_stream >= 0 && d->packet->stream_index == d->audio_stream;
}

void hand_out(tov_movie_decoder* d, const tov_movie_event& e, tov_movie_event* out) {
  d->event = e;
  d->held = true;
  *out = e;
}

}  // namespace

tov_movie_decoder* tov_movie_decoder_open(const char* path, tov_movie_info* info, char* error, size_t size) {
  quiet_library_log();
  // Zeroed memory lets close run after a failure at any step, as the pointers not yet set are
  // null.
  auto* d = static_cast<tov_movie_decoder*>(std::calloc(1, sizeof(tov_movie_decoder)));
  if (!d) {
    if (size) std::snprintf(error, size, "cannot allocate movie decoder");
    return nullptr;
  }
  d->audio_stream = -1;
  tov_movie_info scratch{};
  if (open_streams(d, path, info ? info : &scratch) != 0) {
    // Copied out before close frees the decoder that holds the text.
    if (size) std::snprintf(error, size, "%s", d->error);
    tov_movie_decoder_close(d);
    return nullptr;
  }
  return d;
}

int tov_movie_decoder_next(tov_movie_decoder* d, tov_movie_event* event) {
  if (d->held) return fail(d, "release the previous movie event first", AVERROR(EINVAL));
  for (;;) {
    // The rest of a sound packet goes out first, since reading on would overwrite it. A stereo
    // packet of 10,000 bytes holds 5,000 frames: one event of 4,096, then, after its release, one
    // of 904.
    if (holds_sound_packet(d)) {
      const uint32_t channels = static_cast<uint32_t>(d->audio_channels);
      const uint32_t total = static_cast<uint32_t>(d->packet->size) / channels;
      const uint32_t frames = std::min(total - d->sound_position, kMovieSoundBlockFrames);
      const uint8_t* src = d->packet->data + static_cast<size_t>(d->sound_position) * channels;
      const uint32_t n = frames * channels;
      // Unsigned bytes are centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
      for (uint32_t i = 0; i < n; ++i) d->samples[i] = static_cast<int16_t>((src[i] - 128) * 256);
      hand_out(d, {kMovieEventSound, 0, d->samples, frames}, event);
      return 1;
    }

    // Asked before reading more, as the decoder may still have frames from earlier packets; EAGAIN
    // means that it needs input.
    int r = avcodec_receive_frame(d->video, d->frame);
    if (r == 0) {
      const int64_t ts = d->frame->best_effort_timestamp;
      uint64_t ms = 0;
      if (ts != AV_NOPTS_VALUE) {
        // With a time base of 1/15, timestamp 30 becomes 2000 ms. Negative times are reported as
        // 0, as are missing ones.
        const int64_t v =
            av_rescale_q(ts, d->format->streams[d->video_stream]->time_base, AVRational{1, 1000});
        ms = v > 0 ? static_cast<uint64_t>(v) : 0;
      }
      hand_out(d, {kMovieEventVideo, ms, nullptr, 0}, event);
      return 1;
    }
    if (r == AVERROR_EOF) return 0;
    if (r != AVERROR(EAGAIN) || d->draining) return fail(d, "decode movie frame", r);

    r = av_read_frame(d->format, d->packet);
    if (r == AVERROR_EOF) {
      d->draining = true;
      // A null packet starts draining, so frames the decoder held back still come out before the
      // end is reported.
      r = avcodec_send_packet(d->video, nullptr);
      if (r < 0) return fail(d, "drain movie decoder", r);
      continue;
    }
    if (r < 0) return fail(d, "read movie packet", r);
    if (d->audio_stream >= 0 && d->packet->stream_index == d->audio_stream) {
      // A stereo packet of 5 bytes would split a frame. It is dropped before the error returns, so
      // a later call goes on with the following packet.
      if (d->packet->size % d->audio_channels != 0) {
        av_packet_unref(d->packet);
        return fail(d, "incomplete movie audio sample", AVERROR_INVALIDDATA);
      }
      if (d->packet->size == 0) av_packet_unref(d->packet);
      // The packet stays in place, and the top of the loop hands out its first block.
      d->sound_position = 0;
      continue;
    }
    if (d->packet->stream_index == d->video_stream) {
      r = avcodec_send_packet(d->video, d->packet);
      // The decoder keeps its own reference to the data it accepted, so the packet can be emptied
      // at once.
      av_packet_unref(d->packet);
      if (r < 0) return fail(d, "submit movie packet", r);
      continue;
    }
    av_packet_unref(d->packet);
  }
}

void tov_movie_decoder_release(tov_movie_decoder* d) {
  if (!d->held) return;
  d->held = false;
  if (d->event.kind == kMovieEventSound) {
    d->sound_position += d->event.frames;
    // The packet is kept until its last block is released; until then only the position moves on.
    if (d->sound_position >=
        static_cast<uint32_t>(d->packet->size) / static_cast<uint32_t>(d->audio_channels)) {
      av_packet_unref(d->packet);
      d->sound_position = 0;
    }
  } else {
    av_frame_unref(d->frame);
  }
}

// Unlike release, this drops the whole sound packet, including blocks not yet handed out.
void tov_movie_decoder_discard(tov_movie_decoder* d) {
  d->held = false;
  av_packet_unref(d->packet);
  av_frame_unref(d->frame);
  d->sound_position = 0;
}

int tov_movie_decoder_rewind(tov_movie_decoder* d) {
  tov_movie_decoder_discard(d);
  const int r = av_seek_frame(d->format, -1, 0, AVSEEK_FLAG_BACKWARD);
  if (r < 0) return fail(d, "rewind movie", r);
  // Clears frames from the old position and ends draining; without it a movie played to its end
  // would keep reporting the end.
  avcodec_flush_buffers(d->video);
  d->draining = false;
  return 0;
}

int tov_movie_decoder_render(tov_movie_decoder* d, void* target, uint32_t width, uint32_t height,
                             uint32_t pitch, uint32_t format) {
  const uint32_t bpp = format == kMovieFormatRgb565 ? 2 : 4;
  // Keeps a row's byte count below 2^31. The width is tested against this before the pitch test
  // multiplies it, so that product cannot wrap.
  const uint32_t max_width = format == kMovieFormatRgb565 ? 0x3FFFFFFFu : 0x1FFFFFFFu;
  if (!d->held || d->event.kind != kMovieEventVideo || !target || format > kMovieFormatBgra || width < 1 ||
      width > max_width || height < 1 || pitch < width * bpp || width > INT32_MAX || height > INT32_MAX)
    return fail(d, "invalid movie render target or event", AVERROR(EINVAL));

  const AVPixelFormat dst_format = format == kMovieFormatRgb565 ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_BGRA;
  if (!d->converted) {
    d->converted = av_frame_alloc();
    if (!d->converted) return fail(d, "allocate movie conversion frame", AVERROR(ENOMEM));
  }
  AVFrame* c = d->converted;
  // The conversion frame is reused while size and format stay the same, and reallocated otherwise.
  if (c->width != static_cast<int>(width) || c->height != static_cast<int>(height) ||
      c->format != dst_format || !c->data[0]) {
    av_frame_unref(c);
    c->width = static_cast<int>(width);
    c->height = static_cast<int>(height);
    c->format = dst_format;
    const int r = av_frame_get_buffer(c, 32);
    if (r < 0) {
      av_frame_unref(c);
      return fail(d, "allocate padded movie pixels", r);
    }
  }

  const AVFrame* f = d->frame;
  // Returns the old scaler if it still fits, or frees it and makes another, so the result must
  // replace the stored pointer.
  d->scaler = sws_getCachedContext(d->scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                   static_cast<int>(width), static_cast<int>(height), dst_format,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!d->scaler) return fail(d, "allocate movie pixel converter", AVERROR(EINVAL));
  const int rows = sws_scale(d->scaler, f->data, f->linesize, 0, f->height, c->data, c->linesize);
  // Checked before the copy, so a failed conversion leaves the target untouched.
  if (rows != static_cast<int>(height))
    return fail(d, "convert movie pixels", rows < 0 ? rows : AVERROR(EINVAL));

  auto* out = static_cast<uint8_t*>(target);
  const size_t row_bytes = static_cast<size_t>(width) * bpp;
  // Both sides may pad their rows, so they are copied one by one. At width 100 in RGB565 with a
  // pitch of 256, 200 bytes are written and the other 56 stay as they were.
  for (uint32_t y = 0; y < height; ++y)
    std::memcpy(out + static_cast<size_t>(y) * pitch, c->data[0] + static_cast<size_t>(y) * c->linesize[0],
                row_bytes);
  return 0;
}

const char* tov_movie_decoder_error(const tov_movie_decoder* d) { return d->error; }

void tov_movie_decoder_close(tov_movie_decoder* d) {
  if (!d) return;
  sws_freeContext(d->scaler);
  av_frame_free(&d->converted);
  av_packet_free(&d->packet);
  av_frame_free(&d->frame);
  avcodec_free_context(&d->video);
  avformat_close_input(&d->format);
  std::free(d);
}
