/*
 * Maps the platform writer's result onto WriteResult: OpenFailed when the create step failed,
 * otherwise WriteFailed.
 */
#include "atomic_file.h"

#include "platform/atomic_file.h"

namespace glyph {

WriteResult writeFileAtomically(const std::string& path, std::string_view contents)
{
    const AtomicWriteResult r = ::writeFileAtomically(path, contents);
    if (r.ok)
        return WriteResult::Ok;
    return r.createFailed ? WriteResult::OpenFailed : WriteResult::WriteFailed;
}

} // namespace glyph
