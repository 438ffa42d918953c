// The portable sink: whole writes and the console's conversion, over the
// one write each system supplies.
#include "device.h"

#include "code_page_866.h"

namespace console::shell {

void FillUtf8Table(TerminalTable& table) {
    for (unsigned b = 0; b < 256; ++b) table.length[b] = static_cast<unsigned char>(Utf8Of866(static_cast<unsigned char>(b), table.bytes[b]));
}

IoError WriteAll(const RawOutput& output, const char* bytes, std::size_t size) {
    while (size > 0) {
        IoError error;
        const long written = output.write(output.handle, bytes, size, &error);
        if (written < 0) return error;
        // A write that takes nothing of a non-empty request would be tried
        // forever: it is a failure of the device.
        if (written == 0) return output.stalled;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

IoError WriteToDevice(const Device& device, const char* bytes, std::size_t size) {
    if (device.table == nullptr) return WriteAll(device.output, bytes, size);
    const TerminalTable& table = *device.table;
    // Converted in pieces on the stack: the sink needs no buffer of the
    // layer's and no heap.
    char out[1024];
    std::size_t used = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (used + TerminalTable::kLongest > sizeof out) {
            if (const IoError error = WriteAll(device.output, out, used); error.code != 0) return error;
            used = 0;
        }
        for (unsigned j = 0; j < table.length[b]; ++j) out[used++] = table.bytes[b][j];
    }
    return WriteAll(device.output, out, used);
}

IoError WriteDeviceSink(void* device, const char* bytes, std::size_t size) {
    return WriteToDevice(*static_cast<const Device*>(device), bytes, size);
}

}  // namespace console::shell
