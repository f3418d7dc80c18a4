# SPDX-FileCopyrightText: 2026 ホシワタリ開発チーム
# SPDX-License-Identifier: MIT
# Writes OUT, the source of platform::builtCatalogueDigest: the SHA-256 of
# each compiled catalogue in CATALOGUES, by its file name.
set(entries "")
foreach(qm IN LISTS CATALOGUES)
  get_filename_component(name ${qm} NAME)
  file(SHA256 ${qm} digest)
  string(APPEND entries "        {\"${name}\", \"${digest}\"},\n")
endforeach()
file(WRITE ${OUT} "// Made by the build (translations/catalogue_digests.cmake).
#include <cstring>

namespace platform {

const char* builtCatalogueDigest(const char* fileName)
{
    static const struct {
        const char* name;
        const char* sha256;
    } built[] = {
${entries}        {nullptr, nullptr},
    };
    for (const auto& catalogue : built)
        if (catalogue.name && std::strcmp(catalogue.name, fileName) == 0)
            return catalogue.sha256;
    return nullptr;
}

} // namespace platform
")
