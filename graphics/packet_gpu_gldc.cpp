#include "graphics/packet_gpu.h"
const tov_packet_gpu_ops* tov_packet_gpu_gldc() { return nullptr; }
