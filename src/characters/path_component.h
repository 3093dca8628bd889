#pragma once

#include <QString>

// Names that become file or folder names (characters, face moods) come from
// users and models; these checks keep each one a single entry of its folder.
class PathComponent {
public:
    static constexpr int maxNameLength = 64;

    // A name we are willing to create: not empty, not "." or "..", no "/",
    // NUL or control characters, no leading "." (it would be hidden and never
    // load again) and at most maxNameLength characters.
    static bool isSafeNewName(const QString& name);
    // Why `name` is not safe, as a sentence to show; empty when it is safe.
    static QString newNameProblem(const QString& name);

    // The extension of a face file we create: png, jpg, jpeg, gif or webp in
    // any letter case.
    static bool isFaceExtension(const QString& extension);

    // True when `path` names an entry directly inside the existing folder
    // `folder`, after resolving symbolic links of both folders. Used before
    // writing or deleting, so no name can reach outside its folder.
    static bool isDirectChild(const QString& folder, const QString& path);
};
