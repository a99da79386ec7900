// SPDX-License-Identifier: MIT
#pragma once

// The program without its window, for scripts and machines with no display:
//
//     quillmere --list   [--source DIR]
//     quillmere --export [--source DIR] [--destination DIR] [--existing skip|overwrite|abort]
//                        [--format text|markdown|obsidian] [--front-matter] [--notebook-folders]
//                        [--skip-templates]
//     quillmere --help | --version
//
// It runs on a QCoreApplication, so no window system is ever contacted.
namespace QMCommandLine {

// Whether the arguments are the command line's: any argument with two dashes, or -h, -? or -v,
// but for --source, which alone names the folder the window opens on. Qt's own options for the
// window ("-platform offscreen") keep their one dash.
bool isRequested(int argc, char *argv[]);

// Exit status: 0 when every note was listed or exported (or skipped), 1 when a note failed or
// was not reached, 2 for wrong options or a missing source folder.
int run(int argc, char *argv[]);

} // namespace QMCommandLine
