// mksaver: packages a Windows program as a screen saver distribution.
#include "tools/mksaver/Errors.h"
#include "tools/mksaver/OneFile.h"
#include "tools/mksaver/Options.h"
#include "tools/mksaver/Package.h"

#include <cstdio>
#include <memory>
#include <new>

// Turns each outcome into an exit code: a Failure carries its own, while running out of memory and
// other standard exceptions give kExitOutput.
int main(int argc, char** argv) {
    using namespace mksaver;
    try {
        const Options options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(kHelpText, stdout);
            return kExitOk;
        }
        const Distribution dist = makeDistribution(options);
        std::unique_ptr<OneFileOutput> oneFile;
        // Constructed before the folder is written but committed after it, so when
        // writeDistribution throws, commit is not reached and only the destructor of oneFile runs.
        if (!options.oneFile.empty()) oneFile.reset(new OneFileOutput(dist.oneFile, options.oneFile, options.force));
        if (!options.out.empty()) writeDistribution(dist, options.out, options.force);
        if (oneFile) oneFile->commit();
        // Notes come after both outputs are in place; a failed run prints just its error.
        for (const std::string& note : dist.notes) std::printf("note: %s\n", note.c_str());
        if (!options.out.empty()) std::printf("wrote %zu files to %s\n", dist.files.size(), options.out.c_str());
        if (oneFile)
            std::printf("wrote the one-file program %s (%zu bytes)\n", options.oneFile.c_str(), dist.oneFile.size());
        return kExitOk;
    } catch (const Failure& f) {
        std::fprintf(stderr, "mksaver: %s\n", f.what());
        return f.code;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is itself a std::exception, so its handler has to stand before the
        // general one.
        std::fprintf(stderr, "mksaver: out of memory\n");
        return kExitOutput;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mksaver: %s\n", e.what());
        return kExitOutput;
    }
}
