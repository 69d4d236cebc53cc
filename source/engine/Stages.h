#pragma once

#include "engine/Lanes.h"

/** The stages in their one-lane form: the per-sample reference of the model. The
    block kernels compile the same templates for vectors (engine/BlockKernels.cpp). */
namespace tessaline::stages
{
using namespace tessaline::lanes;
#include "engine/Stages.inl"
} // namespace tessaline::stages
