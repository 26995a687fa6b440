// The names a user gives to what the studio keeps as files and folders of
// its own (palettes, categories, folders, styles): each becomes one entry of
// one folder, so it may hold no separator, nothing a file system refuses and
// no full stop (neither ".." nor an extension), and it must fit a file name.
#pragma once

#include <afxstr.h>

enum class CollectionNameProblem { None, Empty, BadCharacter, TooLong };

// The characters such a name may not hold, as the naming dialogs list them.
extern const wchar_t kCollectionNameForbidden[];

// extension: what the file adds to the name (".vnd"), or empty for a folder.
CollectionNameProblem CheckCollectionName(const CString& name, LPCWSTR extension);
// The message id of a problem (0 for none); bad characters take the
// forbidden characters as their one argument.
UINT CollectionNameMessage(CollectionNameProblem problem);
// A label kept as typed, made a file title: what cannot stand in a file
// name becomes "_", full stops and spaces at either end go, and the title is
// cut to fit with the extension.
CString FileTitleOf(const CString& label, LPCWSTR extension);
