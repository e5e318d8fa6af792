#pragma once
// A byte codec. Results: 0 success, other values failure (see the implementation).
#include "engine/core/CountedPtr.h"

class CCodec {
public:
    // Decodes into the buffer the counted pointer holds (at its index; the whole output must
    // fit below its count, else CIndexOutOfBoundsException), or into a new owned buffer of
    // length bytes when it holds none.
    virtual int DecodeToPtr(const char* source, unsigned sourceSize, CCountedPtr<char>& output,
                            unsigned length) = 0;
    // Decodes into *output, or into a new buffer (array delete) stored in *output when
    // allocate is set.
    virtual int Decode(const char* source, unsigned sourceSize, char** output, unsigned length,
                       bool allocate) = 0;
    // Encodes into the counted pointer as DecodeToPtr does; *codeSize receives the code size.
    virtual int EncodeToPtr(const char* source, CCountedPtr<char>& output, unsigned length,
                            unsigned* codeSize) = 0;
    // Encodes into a new buffer (array delete) stored in *output when allocate is set;
    // otherwise only computes *codeSize.
    virtual int Encode(const char* source, char** output, unsigned length, unsigned* codeSize,
                       bool allocate) = 0;
    virtual ~CCodec() = default;
};
