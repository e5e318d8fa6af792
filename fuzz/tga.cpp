// TGA decoding: damaged files fail cleanly; decoded files have the levels they claim.
#include "fuzz/support/ImageCheck.h"

GM_IMAGE_FUZZ_TARGET(d3dx::DecodeTga)
