// Writes a crafted animated GIF to standard output, for bench/app_heavy_image.sh:
//   crafted_gif <width> <height> <frames>
// 1 x 1 frames on a canvas of the given size: a few bytes a frame, the whole
// canvas each once decoded.
#include "support/animated_gif.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: crafted_gif <width> <height> <frames>\n");
        return 2;
    }
    const QSize canvas(std::atoi(argv[1]), std::atoi(argv[2]));
    const QByteArray gif = animatedGif(QList<int>(std::atoi(argv[3]), 5), canvas);
    return std::fwrite(gif.constData(), 1, size_t(gif.size()), stdout) == size_t(gif.size()) ? 0 : 1;
}
