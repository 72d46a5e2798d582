// Runs the fuzz entry point over saved inputs, without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Passes each file named on the command line, or lying directly in a named folder, to the fuzz
// entry point and counts the runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A file that is empty or cannot be opened goes in as zero bytes and still counts.
static int replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 1;
}

int main(int argc, char** argv) {
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& e : std::filesystem::directory_iterator(arg))
                if (e.is_regular_file()) runs += replay(e.path());
        } else {
            runs += replay(arg);
        }
    }
    std::printf("replayed %d inputs\n", runs);
    // Zero runs, as from an empty folder, count as failure.
    return runs > 0 ? 0 : 1;
}
