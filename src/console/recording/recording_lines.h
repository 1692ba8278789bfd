// Where the recorder's lines go. The recorder knows only this, so that a front
// end that never records, or records somewhere other than a file, links no
// file code for it; the native programs hand it a RecordingFile.
#pragma once

#include <string>

namespace nuv {

class RecordingLines {
public:
    virtual ~RecordingLines() = default;

    // Takes one whole line, without its newline; nothing once a write has failed.
    virtual void WriteLine(const std::string& text) = 0;
    // A write failed: the lines taken from then on are lost.
    virtual bool Failed() const = 0;
};

}  // namespace nuv
