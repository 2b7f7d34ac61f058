// stb_vorbis's code, compiled once, in this file alone: it is not ours, so the build compiles it
// without warnings (CMakeLists.txt) and the checks skip it. The pull API from memory is all the
// game uses.
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>
