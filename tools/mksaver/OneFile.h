// The one-file program: the stub as built with the whole distribution appended,
// signed once complete, written beside its place and moved there at the end.
#pragma once

#include "tools/mksaver/Options.h"
#include "tools/mksaver/Package.h"
#include "tools/mksaver/Signer.h"

#include <string>

namespace mksaver {

// Refuses an existing --one-file target (without --force, or one that is not a
// one-file program), or a target that is one of the inputs. Throws.
void checkOneFilePlace(const Options& o);

// The finished, signed program carrying `files`. Throws InputError/OutputError.
zipwrite::Bytes makeOneFile(const zipwrite::Bytes& stub, const std::vector<OutFile>& files, const std::string& name,
                            Signer& signer);

// Writes the program beside its place at once; commit() moves it there. A
// program not committed is removed when the object goes.
class OneFileOutput {
public:
    OneFileOutput(const zipwrite::Bytes& program, const std::string& path, bool force);
    ~OneFileOutput();
    OneFileOutput(const OneFileOutput&) = delete;
    OneFileOutput& operator=(const OneFileOutput&) = delete;
    void commit();

private:
    std::string path_, fresh_;
};

}  // namespace mksaver
