<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>FileExistsAlert</name>
    <message>
        <source>File exists</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>A file with this name already exists in the destination folder. Overwrite it with the note&apos;s text, or keep it and skip the note?</source>
        <translation>A file with this name already exists in the destination folder. Overwrite it with the note&apos;s text, or keep it and skip the note?</translation>
    </message>
    <message>
        <source>&amp;File:</source>
        <translation>&amp;File:</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>F&amp;older:</source>
        <translation>F&amp;older:</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Abort</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>Stops the export at this note (Escape)</source>
        <translation>Stops the export at this note (Escape)</translation>
    </message>
    <message>
        <source>S&amp;kip All</source>
        <translation>S&amp;kip All</translation>
    </message>
    <message>
        <source>Skip all</source>
        <translation>Skip all</translation>
    </message>
    <message>
        <source>Keeps this file and every other existing file of this export</source>
        <translation>Keeps this file and every other existing file of this export</translation>
    </message>
    <message>
        <source>Over&amp;write All</source>
        <translation>Over&amp;write All</translation>
    </message>
    <message>
        <source>Overwrite all</source>
        <translation>Overwrite all</translation>
    </message>
    <message>
        <source>Replaces this file and every other existing file of this export</source>
        <translation>Replaces this file and every other existing file of this export</translation>
    </message>
    <message>
        <source>O&amp;verwrite</source>
        <translation>O&amp;verwrite</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>Replaces this file with the note&apos;s text</source>
        <translation>Replaces this file with the note&apos;s text</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>&amp;Skip</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>Keeps this file and goes on with the next note</source>
        <translation>Keeps this file and goes on with the next note</translation>
    </message>
</context>
<context>
    <name>QMLicenseWindow</name>
    <message>
        <source>License</source>
        <translation>License</translation>
    </message>
    <message>
        <source>License text</source>
        <translation>License text</translation>
    </message>
    <message>
        <source>The license under which Quillmere is distributed</source>
        <translation>The license under which Quillmere is distributed</translation>
    </message>
</context>
<context>
    <name>QMMainWindow</name>
    <message>
        <source>&amp;Source folder:</source>
        <translation>&amp;Source folder:</translation>
    </message>
    <message>
        <source>Source folder</source>
        <translation>Source folder</translation>
    </message>
    <message>
        <source>&amp;Destination folder:</source>
        <translation>&amp;Destination folder:</translation>
    </message>
    <message>
        <source>Destination folder</source>
        <translation>Destination folder</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Tick the notes to export</source>
        <translation>Tick the notes to export</translation>
    </message>
    <message>
        <source>Hint</source>
        <translation>Hint</translation>
    </message>
    <message>
        <source>&amp;Check all</source>
        <translation>&amp;Check all</translation>
    </message>
    <message>
        <source>Check all</source>
        <translation>Check all</translation>
    </message>
    <message>
        <source>Ticks or clears every note</source>
        <translation>Ticks or clears every note</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>&amp;Export</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Open Source Folder…</source>
        <translation>&amp;Open Source Folder…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>&amp;License</source>
        <translation>&amp;License</translation>
    </message>
    <message>
        <source>&amp;Open Folder</source>
        <translation>&amp;Open Folder</translation>
    </message>
    <message>
        <source>Shows the folder the export wrote into in the file manager</source>
        <translation>Shows the folder the export wrote into in the file manager</translation>
    </message>
    <message>
        <source>Filter by title, folder or notebook</source>
        <translation>Filter by title, folder or notebook</translation>
    </message>
    <message>
        <source>Shows only the notes whose title, folder or notebook contains the text; Escape clears it</source>
        <translation>Shows only the notes whose title, folder or notebook contains the text; Escape clears it</translation>
    </message>
    <message>
        <source>&amp;Keep the notes&apos; dates</source>
        <translation>&amp;Keep the notes&apos; dates</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Open Folder</translation>
    </message>
    <message>
        <source>&amp;Notes</source>
        <translation>&amp;Notes</translation>
    </message>
    <message>
        <source>&amp;Close Window</source>
        <translation>&amp;Close Window</translation>
    </message>
    <message>
        <source>Check &amp;All</source>
        <translation>Check &amp;All</translation>
    </message>
    <message>
        <source>&amp;Quillmere Help</source>
        <translation>&amp;Quillmere Help</translation>
    </message>
    <message>
        <source>&amp;About Quillmere</source>
        <translation>&amp;About Quillmere</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Fo&amp;rmat:</source>
        <translation>Fo&amp;rmat:</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Plain text (.txt)</source>
        <translation>Plain text (.txt)</translation>
    </message>
    <message>
        <source>Markdown (.md)</source>
        <translation>Markdown (.md)</translation>
    </message>
    <message>
        <source>Markdown for Obsidian and Logseq (.md)</source>
        <translation>Markdown for Obsidian and Logseq (.md)</translation>
    </message>
    <message>
        <source>Writes the ticked notes as files of the chosen format into the destination folder</source>
        <translation>Writes the ticked notes as files of the chosen format into the destination folder</translation>
    </message>
    <message>
        <source>&amp;Notebooks as Folders</source>
        <translation>&amp;Notebooks as Folders</translation>
    </message>
    <message>
        <source>Markdown &amp;Front Matter</source>
        <translation>Markdown &amp;Front Matter</translation>
    </message>
    <message>
        <source>Leave &amp;Templates Out</source>
        <translation>Leave &amp;Templates Out</translation>
    </message>
    <message>
        <source>What the export writes: the notes&apos; text as it is, Markdown with their marks, lists and links, or HTML pages that keep every mark</source>
        <translation>What the export writes: the notes&apos; text as it is, Markdown with their marks, lists and links, or HTML pages that keep every mark</translation>
    </message>
    <message>
        <source>HTML pages and their index (.html)</source>
        <translation>HTML pages and their index (.html)</translation>
    </message>
</context>
<context>
    <name>Quillmere</name>
    <message>
        <source>Loading…</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>Exporting…</translation>
    </message>
    <message>
        <source>Selected path does not exist</source>
        <translation>Selected path does not exist</translation>
    </message>
    <message>
        <source>Path &quot;%1&quot; does not exist. Create it?</source>
        <translation>Path &quot;%1&quot; does not exist. Create it?</translation>
    </message>
    <message>
        <source>Please select source path</source>
        <translation>Please select source path</translation>
    </message>
    <message>
        <source>Please select destination path</source>
        <translation>Please select destination path</translation>
    </message>
    <message>
        <source>No notes match the filter.</source>
        <translation>No notes match the filter.</translation>
    </message>
    <message>
        <source>Closes the license window</source>
        <translation>Closes the license window</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>Selected: Will be export on next export</source>
        <translation>Selected: Will be exported on next export</translation>
    </message>
    <message>
        <source>Skipped: Item has been skipped</source>
        <translation>Skipped: Item has been skipped</translation>
    </message>
    <message>
        <source>Success: Item has been successfully exported</source>
        <translation>Success: Item has been successfully exported</translation>
    </message>
    <message>
        <source>Abort: Export aborted by user</source>
        <translation>Aborted: Export aborted by user</translation>
    </message>
    <message>
        <source>Failed: Item could not be written</source>
        <translation>Failed: Item could not be written</translation>
    </message>
    <message>
        <source>Not selected: Item will be ignored on next export</source>
        <translation>Not selected: Item will be ignored on next export</translation>
    </message>
    <message>
        <source>Tick the notes you want to export, or tick them all with “Check all”, then press Export.</source>
        <translation>Tick the notes you want to export, or tick them all with “Check all”, then press Export.</translation>
    </message>
    <message>
        <source>Export finished: %1 written, %2 skipped, %3 failed, %4 not reached.</source>
        <translation>Export finished: %1 written, %2 skipped, %3 failed, %4 not reached.</translation>
    </message>
    <message>
        <source>Export aborted: %1 written, %2 skipped, %3 failed, %4 not reached.</source>
        <translation>Export aborted: %1 written, %2 skipped, %3 failed, %4 not reached.</translation>
    </message>
    <message>
        <source>Failed: Item could not be written: %1</source>
        <translation>Failed: Item could not be written: %1</translation>
    </message>
    <message>
        <source>Notebook</source>
        <translation>Notebook</translation>
    </message>
    <message>
        <source>Clear filter</source>
        <translation>Clear filter</translation>
    </message>
    <message>
        <source>Sorted ascending</source>
        <translation>Sorted ascending</translation>
    </message>
    <message>
        <source>Sorted descending</source>
        <translation>Sorted descending</translation>
    </message>
    <message>
        <source>No file manager could be started to show %1.</source>
        <translation>No file manager could be started to show %1.</translation>
    </message>
    <message>
        <source>No notes found in %1.</source>
        <translation>No notes found in %1.</translation>
    </message>
    <message>
        <source>%1 of %2 items selected</source>
        <translation>%1 of %2 items selected</translation>
    </message>
    <message numerus="yes">
        <source>The filter “%1” hides all %n notes.</source>
        <translation>
            <numerusform>The filter “%1” hides the one note.</numerusform>
            <numerusform>The filter “%1” hides all %n notes.</numerusform>
        </translation>
    </message>
    <message>
        <source>Quillmere Help</source>
        <translation>Quillmere Help</translation>
    </message>
    <message>
        <source>Help text</source>
        <translation>Help text</translation>
    </message>
    <message>
        <source>How to use Quillmere</source>
        <translation>How to use Quillmere</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Quillmere %1&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Exports Tomboy notes as text, Markdown or HTML files.&lt;/p&gt;&lt;p&gt;Notes are read from: %2&lt;br&gt;and written to: %3&lt;/p&gt;&lt;p&gt;Distributed under the MIT licence (Help &amp;gt; License).&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Quillmere %1&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Exports Tomboy notes as text, Markdown or HTML files.&lt;/p&gt;&lt;p&gt;Notes are read from: %2&lt;br&gt;and written to: %3&lt;/p&gt;&lt;p&gt;Distributed under the MIT licence (Help &amp;gt; License).&lt;/p&gt;</translation>
    </message>
    <message>
        <source>About Quillmere</source>
        <translation>About Quillmere</translation>
    </message>
    <message>
        <source>the window opens on one folder, not %1</source>
        <translation>the window opens on one folder, not %1</translation>
    </message>
    <message>
        <source>the source %1 is not a folder</source>
        <translation>the source %1 is not a folder</translation>
    </message>
    <message>
        <source>the source folder %1 does not exist</source>
        <translation>the source folder %1 does not exist</translation>
    </message>
    <message>
        <source>Quillmere export ended</source>
        <translation>Quillmere export ended</translation>
    </message>
    <message>
        <source>Unreadable: the note file could not be read: %1</source>
        <translation>Unreadable: the note file could not be read: %1</translation>
    </message>
    <message>
        <source>Success: Item has been exported as %1</source>
        <translation>Success: Item has been exported as %1</translation>
    </message>
    <message>
        <source>the note file could not be read: %1</source>
        <translation>the note file could not be read: %1</translation>
    </message>
    <message>
        <source>Export stopped, the destination is full: %1 written, %2 skipped, %3 failed, %4 not reached.</source>
        <translation>Export stopped, the destination is full: %1 written, %2 skipped, %3 failed, %4 not reached.</translation>
    </message>
    <message>
        <source>Export finished with failures: %1 written, %2 skipped, %3 failed, %4 not reached.</source>
        <translation>Export finished with failures: %1 written, %2 skipped, %3 failed, %4 not reached.</translation>
    </message>
    <message>
        <source>Warning: %1</source>
        <translation>Warning: %1</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Reading %1 of %2 notes, %3 notes/s</source>
        <translation>Reading %1 of %2 notes, %3 notes/s</translation>
    </message>
    <message>
        <source>%1 listed, %2 unreadable</source>
        <translation>%1 listed, %2 unreadable</translation>
    </message>
    <message>
        <source>cannot make the destination folder %1: %2</source>
        <translation>cannot make the destination folder %1: %2</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>not a folder</translation>
    </message>
    <message>
        <source>Exporting %1 of %2 notes, %3 notes/s</source>
        <translation>Exporting %1 of %2 notes, %3 notes/s</translation>
    </message>
    <message>
        <source>the export stopped: the destination is full</source>
        <translation>the export stopped: the destination is full</translation>
    </message>
    <message>
        <source>%1 exported, %2 skipped, %3 failed, %4 not reached</source>
        <translation>%1 exported, %2 skipped, %3 failed, %4 not reached</translation>
    </message>
    <message>
        <source>Try &apos;quillmere --help&apos; for more information.</source>
        <translation>Try &apos;quillmere --help&apos; for more information.</translation>
    </message>
    <message>
        <source>Lists the notes below the source folder.</source>
        <translation>Lists the notes below the source folder.</translation>
    </message>
    <message>
        <source>Exports every note into the destination folder.</source>
        <translation>Exports every note into the destination folder.</translation>
    </message>
    <message>
        <source>The folder to look for notes in (default: %1).</source>
        <translation>The folder to look for notes in (default: %1).</translation>
    </message>
    <message>
        <source>The folder to write into, made when missing (default: %1).</source>
        <translation>The folder to write into, made when missing (default: %1).</translation>
    </message>
    <message>
        <source>What to do with a file that exists already: skip it, overwrite it, or abort the export (default: skip).</source>
        <translation>What to do with a file that exists already: skip it, overwrite it, or abort the export (default: skip).</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>unexpected argument &apos;%1&apos;</translation>
    </message>
    <message>
        <source>give either --list or --export</source>
        <translation>give either --list or --export</translation>
    </message>
    <message>
        <source>--existing takes skip, overwrite or abort, not &apos;%1&apos;</source>
        <translation>--existing takes skip, overwrite or abort, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--%1 takes a folder, not an empty name</source>
        <translation>--%1 takes a folder, not an empty name</translation>
    </message>
    <message>
        <source>write error: %1</source>
        <translation>write error: %1</translation>
    </message>
    <message>
        <source>write error</source>
        <translation>write error</translation>
    </message>
    <message>
        <source>Markdown: starts each file with YAML front matter (title, dates, tags, notebook).</source>
        <translation>Markdown: starts each file with YAML front matter (title, dates, tags, notebook).</translation>
    </message>
    <message>
        <source>Writes each note into a folder named after its notebook; notes in none stay at the top.</source>
        <translation>Writes each note into a folder named after its notebook; notes in none stay at the top.</translation>
    </message>
    <message>
        <source>Leaves the template notes out of the export.</source>
        <translation>Leaves the template notes out of the export.</translation>
    </message>
    <message>
        <source>--destination, --existing, --format, --front-matter, --notebook-folders and --skip-templates go with --export only</source>
        <translation>--destination, --existing, --format, --front-matter, --notebook-folders and --skip-templates go with --export only</translation>
    </message>
    <message>
        <source>--front-matter goes with --format markdown or obsidian only</source>
        <translation>--front-matter goes with --format markdown or obsidian only</translation>
    </message>
    <message>
        <source>Template note</source>
        <translation>Template note</translation>
    </message>
    <message>
        <source>Notebook: %1</source>
        <translation>Notebook: %1</translation>
    </message>
    <message>
        <source>Tags: %1</source>
        <translation>Tags: %1</translation>
    </message>
    <message>
        <source>Created: %1</source>
        <translation>Created: %1</translation>
    </message>
    <message>
        <source>Changed: %1</source>
        <translation>Changed: %1</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Not in a notebook</source>
        <translation>Not in a notebook</translation>
    </message>
    <message>
        <source>The index %1 could not be written: %2</source>
        <translation>The index %1 could not be written: %2</translation>
    </message>
    <message>
        <source>could not write the index %1: %2</source>
        <translation>could not write the index %1: %2</translation>
    </message>
    <message>
        <source>Exports Tomboy notes as text, Markdown or HTML files. Without options, or with a folder, it opens its window.
What the Markdown and the HTML keep of the notes&apos; marks, lists and links, and what they lose, is listed under MARKDOWN and HTML in quillmere(1).</source>
        <translation>Exports Tomboy notes as text, Markdown or HTML files. Without options, or with a folder, it opens its window.
What the Markdown and the HTML keep of the notes&apos; marks, lists and links, and what they lose, is listed under MARKDOWN and HTML in quillmere(1).</translation>
    </message>
    <message>
        <source>What to write: the notes&apos; text as it is (.txt), CommonMark Markdown (.md) with the notes&apos; marks, lists and links, Markdown for Obsidian and Logseq, or HTML pages (.html) with every mark and an index.html that lists them (default: text).</source>
        <translation>What to write: the notes&apos; text as it is (.txt), CommonMark Markdown (.md) with the notes&apos; marks, lists and links, Markdown for Obsidian and Logseq, or HTML pages (.html) with every mark and an index.html that lists them (default: text).</translation>
    </message>
    <message>
        <source>--format takes text, markdown, obsidian or html, not &apos;%1&apos;</source>
        <translation>--format takes text, markdown, obsidian or html, not &apos;%1&apos;</translation>
    </message>
</context>
</TS>
