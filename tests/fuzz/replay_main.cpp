// Runs one fuzz target's harness, in the plain build, over every file of the folders given:
// the seeds a fuzz run starts from and the inputs earlier runs found (kept once mended).
// A harness that aborts fails the test; a folder of seeds that is missing or empty too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// A harness that sets up a scratch folder first has it called once, as the fuzzer does.
extern "C" [[gnu::weak]] int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s SEEDS [FOUND...]\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    int total = 0;
    for (int a = 1; a < argc; a++) {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(argv[a], ec))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        if (a == 1 && files.empty()) {
            fprintf(stderr, "%s: no seeds in %s\n", argv[0], argv[a]);
            return 1;
        }
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // An exact-size copy, as the fuzzer hands it over.
            std::vector<uint8_t> copy(bytes);
            uint8_t none = 0;
            printf("%s\n", f.filename().string().c_str());
            fflush(stdout);
            LLVMFuzzerTestOneInput(copy.empty() ? &none : copy.data(), copy.size());
            total++;
        }
    }
    printf("%d inputs replayed\n", total);
    return 0;
}
