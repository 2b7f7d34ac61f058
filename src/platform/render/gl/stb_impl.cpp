// The stb libraries' code, compiled once for the renderer (truetype for the UI font, image_write
// for screenshots).
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
