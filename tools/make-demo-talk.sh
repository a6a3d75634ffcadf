#!/usr/bin/env bash
# Makes the demo talk: every media file the show reads, in the working-directory
# layout it expects, generated with ffmpeg. Usage: tools/make-demo-talk.sh DIR [fast]
# DIR/.complete marks a finished set; concurrent callers wait for one another.
# "fast" makes the same frames and frame codes at 250 frames a second on a small
# picture (the player scales it to the display): a whole kiosk cycle in about
# 100 s instead of 4 minutes, for the soak test.
# "short" makes an own talk instead: talk.toml, a 360-frame movie carrying the
# same frame code, four holds, two music cues, no intro, no low-quality movie.
# "long" makes another own talk: talk.toml and a minute of movie carrying the
# frame code as 1920 x 1080 H.264 in MP4 (what editors export): 3 B-frames, a
# key frame every 10 s and nowhere else, holds deep inside the intervals.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:?usage: make-demo-talk.sh DIR [fast|short|long]}
variant=${2:-normal}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
exec 9>"$dir/.lock"
flock 9
[ -f "$dir/.complete" ] && exit 0

case $variant in
  normal) fps=25 shrink="" low_size=800:600 ;;
  fast) fps=250 shrink="scale=320:240:flags=area," low_size=256:192 ;;
  short|long) fps=25 ;;
  *) echo "make-demo-talk.sh: unknown variant $variant" >&2; exit 2 ;;
esac
work=$(mktemp -d "$dir/.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/GFX"
ff=(ffmpeg -hide_banner -loglevel error -nostdin -y)
py=/usr/bin/python3

tone() { # file frequency seconds
  "${ff[@]}" -f lavfi -i "sine=frequency=$2:sample_rate=44100:duration=$3" \
    -af "volume=0.8" -ac 2 -c:a libvorbis -q:a 3 "$work/$1"
}
effects() {
  tone GFX/ende.ogg 1320 4
  tone GFX/explode.ogg 1760 3
  "${ff[@]}" -f lavfi -i "sine=frequency=1000:sample_rate=22050:duration=0.5" \
    -c:a pcm_s16le "$work/GFX/start.wav"
}

if [ "$variant" = long ]; then
  # No scene-cut key frames: a seek must decode up to 249 frames, as in a long export.
  "$py" "$here/demo_talk.py" long |
    "${ff[@]}" -f rawvideo -pix_fmt rgb24 -s 1024x768 -r $fps -i - \
      -vf scale=1920:1080:flags=bicubic -c:v libx264 -preset veryfast -crf 20 \
      -g 250 -keyint_min 250 -sc_threshold 0 -bf 3 -pix_fmt yuv420p "$work/Lang.mp4"
  "$py" "$here/demo_talk.py" long-toml >"$work/talk.toml"
  mv -f "$work/Lang.mp4" "$work/talk.toml" "$dir/"
  touch "$dir/.complete"
  exit 0
fi

if [ "$variant" = short ]; then
  "$py" "$here/demo_talk.py" short |
    "${ff[@]}" -f rawvideo -pix_fmt rgb24 -s 1024x768 -r $fps -i - \
      -c:v libxvid -q:v 3 -g $fps -bf 0 -pix_fmt yuv420p "$work/Kurz.avi"
  mkdir -p "$work/music"
  # Longer than a round of the talk: no loop seam (a click heard at every
  # pitch) falls inside a round, and the pitches lie far apart.
  tone music/anfang.ogg 300 40
  tone music/mitte.ogg 770 40
  effects
  "$py" "$here/demo_talk.py" short-toml >"$work/talk.toml"
  mv -f "$work/Kurz.avi" "$work/talk.toml" "$dir/"
  mkdir -p "$dir/GFX" "$dir/music"
  mv -f "$work"/GFX/* "$dir/GFX/"
  mv -f "$work"/music/* "$dir/music/"
  touch "$dir/.complete"
  exit 0
fi

# Main movie in both encodings from one pass over the frames: XviD in AVI, no
# B-frames, a keyframe every second, no audio. The frames are drawn at 1024 x 768.
"$py" "$here/demo_talk.py" main |
  "${ff[@]}" -f rawvideo -pix_fmt rgb24 -s 1024x768 -r $fps -i - \
    -filter_complex "[0:v]${shrink}split=2[big][small];[small]scale=$low_size:flags=area[low]" \
    -map "[big]" -c:v libxvid -q:v 3 -g $fps -bf 0 -pix_fmt yuv420p "$work/Cinematics.avi" \
    -map "[low]" -c:v libxvid -q:v 3 -g $fps -bf 0 -pix_fmt yuv420p "$work/Cinematics 800600.avi"

# Intro: MPEG-1 video with an MPEG audio tone, in an MPEG program stream.
"$py" "$here/demo_talk.py" intro |
  "${ff[@]}" -f rawvideo -pix_fmt rgb24 -s 1024x768 -r $fps -i - \
    -f lavfi -i "sine=frequency=600:sample_rate=44100:duration=3" \
    -map 0:v -map 1:a -vf scale=640:480 -c:v mpeg1video -q:v 3 -g 12 -bf 0 \
    -c:a mp2 -b:a 128k -shortest -f mpeg "$work/intro.mpg"

# Music and effects: each a different pitch, clearly apart by ear and by frequency.
tone background01.ogg 220 8
tone GFX/background_2.ogg 440 8
tone GFX/background_3.ogg 660 8
tone GFX/background_4_lang.ogg 880 16
effects

for name in intro.mpg Cinematics.avi "Cinematics 800600.avi" background01.ogg; do
  mv -f "$work/$name" "$dir/$name"
done
mkdir -p "$dir/GFX"
mv -f "$work"/GFX/* "$dir/GFX/"
touch "$dir/.complete"
