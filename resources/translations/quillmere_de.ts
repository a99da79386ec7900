<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>FileExistsAlert</name>
    <message>
        <source>File exists</source>
        <translation>Datei existiert bereits</translation>
    </message>
    <message>
        <source>A file with this name already exists in the destination folder. Overwrite it with the note&apos;s text, or keep it and skip the note?</source>
        <translation>Im Zielordner gibt es schon eine Datei mit diesem Namen. Soll sie mit dem Text der Notiz überschrieben werden, oder soll sie erhalten bleiben und die Notiz übersprungen werden?</translation>
    </message>
    <message>
        <source>&amp;File:</source>
        <translation>&amp;Datei:</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>F&amp;older:</source>
        <translation>&amp;Ordner:</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>&amp;Abort</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stops the export at this note (Escape)</source>
        <translation>Beendet den Export bei dieser Notiz (Esc)</translation>
    </message>
    <message>
        <source>S&amp;kip All</source>
        <translation>A&amp;lle überspringen</translation>
    </message>
    <message>
        <source>Skip all</source>
        <translation>Alle überspringen</translation>
    </message>
    <message>
        <source>Keeps this file and every other existing file of this export</source>
        <translation>Behält diese und jede weitere schon vorhandene Datei dieses Exports</translation>
    </message>
    <message>
        <source>Over&amp;write All</source>
        <translation>Alle ü&amp;berschreiben</translation>
    </message>
    <message>
        <source>Overwrite all</source>
        <translation>Alle überschreiben</translation>
    </message>
    <message>
        <source>Replaces this file and every other existing file of this export</source>
        <translation>Ersetzt diese und jede weitere schon vorhandene Datei dieses Exports</translation>
    </message>
    <message>
        <source>O&amp;verwrite</source>
        <translation>Über&amp;schreiben</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Replaces this file with the note&apos;s text</source>
        <translation>Ersetzt diese Datei durch den Text der Notiz</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>Übe&amp;rspringen</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Keeps this file and goes on with the next note</source>
        <translation>Behält diese Datei und macht mit der nächsten Notiz weiter</translation>
    </message>
</context>
<context>
    <name>QMLicenseWindow</name>
    <message>
        <source>License</source>
        <translation>Lizenz</translation>
    </message>
    <message>
        <source>License text</source>
        <translation>Lizenztext</translation>
    </message>
    <message>
        <source>The license under which Quillmere is distributed</source>
        <translation>Die Lizenz, unter der Quillmere verbreitet wird</translation>
    </message>
</context>
<context>
    <name>QMMainWindow</name>
    <message>
        <source>&amp;Source folder:</source>
        <translation>&amp;Quellordner:</translation>
    </message>
    <message>
        <source>Source folder</source>
        <translation>Quellordner</translation>
    </message>
    <message>
        <source>&amp;Destination folder:</source>
        <translation>&amp;Zielordner:</translation>
    </message>
    <message>
        <source>Destination folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source>Tick the notes to export</source>
        <translation>Kreuzen Sie die Notizen an, die exportiert werden sollen</translation>
    </message>
    <message>
        <source>Hint</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>&amp;Check all</source>
        <translation>&amp;Alle auswählen</translation>
    </message>
    <message>
        <source>Check all</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Ticks or clears every note</source>
        <translation>Kreuzt alle Notizen an oder entfernt alle Häkchen</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>&amp;Exportieren</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Open Source Folder…</source>
        <translation>&amp;Quellordner öffnen…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;License</source>
        <translation>&amp;Lizenz</translation>
    </message>
    <message>
        <source>&amp;Open Folder</source>
        <translation>&amp;Ordner öffnen</translation>
    </message>
    <message>
        <source>Shows the folder the export wrote into in the file manager</source>
        <translation>Zeigt den Ordner, in den exportiert wurde, in der Dateiverwaltung</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Filter by title, folder or notebook</source>
        <translation>Nach Titel, Ordner oder Notizbuch filtern</translation>
    </message>
    <message>
        <source>Shows only the notes whose title, folder or notebook contains the text; Escape clears it</source>
        <translation>Zeigt nur die Notizen, deren Titel, Ordner oder Notizbuch den Text enthält; Esc leert das Feld</translation>
    </message>
    <message>
        <source>&amp;Keep the notes&apos; dates</source>
        <translation>&amp;Datum der Notizen beibehalten</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>&amp;Notes</source>
        <translation>&amp;Notizen</translation>
    </message>
    <message>
        <source>&amp;Close Window</source>
        <translation>Fenster &amp;schließen</translation>
    </message>
    <message>
        <source>Check &amp;All</source>
        <translation>&amp;Alle auswählen</translation>
    </message>
    <message>
        <source>&amp;Quillmere Help</source>
        <translation>&amp;Hilfe zu Quillmere</translation>
    </message>
    <message>
        <source>&amp;About Quillmere</source>
        <translation>Ü&amp;ber Quillmere</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Fo&amp;rmat:</source>
        <translation>&amp;Format:</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Plain text (.txt)</source>
        <translation>Reiner Text (.txt)</translation>
    </message>
    <message>
        <source>Markdown (.md)</source>
        <translation>Markdown (.md)</translation>
    </message>
    <message>
        <source>Markdown for Obsidian and Logseq (.md)</source>
        <translation>Markdown für Obsidian und Logseq (.md)</translation>
    </message>
    <message>
        <source>Writes the ticked notes as files of the chosen format into the destination folder</source>
        <translation>Schreibt die angekreuzten Notizen als Dateien des gewählten Formats in den Zielordner</translation>
    </message>
    <message>
        <source>&amp;Notebooks as Folders</source>
        <translation>&amp;Notizbücher als Ordner</translation>
    </message>
    <message>
        <source>Markdown &amp;Front Matter</source>
        <translation>Markdown mit &amp;Front Matter</translation>
    </message>
    <message>
        <source>Leave &amp;Templates Out</source>
        <translation>&amp;Vorlagen auslassen</translation>
    </message>
    <message>
        <source>What the export writes: the notes&apos; text as it is, Markdown with their marks, lists and links, or HTML pages that keep every mark</source>
        <translation>Was der Export schreibt: den Text der Notizen, wie er ist, Markdown mit ihren Auszeichnungen, Listen und Verweisen, oder HTML-Seiten, die jede Auszeichnung behalten</translation>
    </message>
    <message>
        <source>HTML pages and their index (.html)</source>
        <translation>HTML-Seiten mit Inhaltsverzeichnis (.html)</translation>
    </message>
</context>
<context>
    <name>Quillmere</name>
    <message>
        <source>Loading…</source>
        <translation>Wird geladen…</translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation>Wird exportiert…</translation>
    </message>
    <message>
        <source>Selected path does not exist</source>
        <translation>Der gewählte Ordner existiert nicht</translation>
    </message>
    <message>
        <source>Path &quot;%1&quot; does not exist. Create it?</source>
        <translation>Der Ordner „%1“ existiert nicht. Soll er erstellt werden?</translation>
    </message>
    <message>
        <source>Please select source path</source>
        <translation>Bitte den Quellordner wählen</translation>
    </message>
    <message>
        <source>Please select destination path</source>
        <translation>Bitte den Zielordner wählen</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Auswählen…</translation>
    </message>
    <message>
        <source>Selected: Will be export on next export</source>
        <translation>Ausgewählt: Wird beim nächsten Export exportiert</translation>
    </message>
    <message>
        <source>Skipped: Item has been skipped</source>
        <translation>Übersprungen: Die Notiz wurde übersprungen</translation>
    </message>
    <message>
        <source>Success: Item has been successfully exported</source>
        <translation>Erfolgreich: Die Notiz wurde exportiert</translation>
    </message>
    <message>
        <source>Abort: Export aborted by user</source>
        <translation>Abgebrochen: Export vom Benutzer abgebrochen</translation>
    </message>
    <message>
        <source>Failed: Item could not be written</source>
        <translation>Fehlgeschlagen: Die Notiz konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Not selected: Item will be ignored on next export</source>
        <translation>Nicht ausgewählt: Wird beim nächsten Export ignoriert</translation>
    </message>
    <message>
        <source>No notes match the filter.</source>
        <translation>Keine Notiz passt zum Filter.</translation>
    </message>
    <message>
        <source>Closes the license window</source>
        <translation>Schließt das Lizenzfenster</translation>
    </message>
    <message>
        <source>Export finished: %1 written, %2 skipped, %3 failed, %4 not reached.</source>
        <translation>Export beendet: %1 geschrieben, %2 übersprungen, %3 fehlgeschlagen, %4 nicht erreicht.</translation>
    </message>
    <message>
        <source>Export aborted: %1 written, %2 skipped, %3 failed, %4 not reached.</source>
        <translation>Export abgebrochen: %1 geschrieben, %2 übersprungen, %3 fehlgeschlagen, %4 nicht erreicht.</translation>
    </message>
    <message>
        <source>Failed: Item could not be written: %1</source>
        <translation>Fehlgeschlagen: Die Notiz konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Tick the notes you want to export, or tick them all with “Check all”, then press Export.</source>
        <translation>Kreuzen Sie die Notizen an, die Sie exportieren möchten, oder mit „Alle auswählen“ alle auf einmal. Klicken Sie dann auf „Exportieren“.</translation>
    </message>
    <message>
        <source>Notebook</source>
        <translation>Notizbuch</translation>
    </message>
    <message>
        <source>Clear filter</source>
        <translation>Filter leeren</translation>
    </message>
    <message>
        <source>Sorted ascending</source>
        <translation>Aufsteigend sortiert</translation>
    </message>
    <message>
        <source>Sorted descending</source>
        <translation>Absteigend sortiert</translation>
    </message>
    <message>
        <source>No file manager could be started to show %1.</source>
        <translation>Keine Dateiverwaltung konnte gestartet werden, um %1 zu zeigen.</translation>
    </message>
    <message>
        <source>No notes found in %1.</source>
        <translation>Keine Notizen in %1 gefunden.</translation>
    </message>
    <message>
        <source>%1 of %2 items selected</source>
        <translation>%1 von %2 Notizen ausgewählt</translation>
    </message>
    <message numerus="yes">
        <source>The filter “%1” hides all %n notes.</source>
        <translation>
            <numerusform>Der Filter „%1“ verbirgt die eine Notiz.</numerusform>
            <numerusform>Der Filter „%1“ verbirgt alle %n Notizen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Quillmere Help</source>
        <translation>Hilfe zu Quillmere</translation>
    </message>
    <message>
        <source>Help text</source>
        <translation>Hilfetext</translation>
    </message>
    <message>
        <source>How to use Quillmere</source>
        <translation>Wie Quillmere benutzt wird</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Quillmere %1&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Exports Tomboy notes as text, Markdown or HTML files.&lt;/p&gt;&lt;p&gt;Notes are read from: %2&lt;br&gt;and written to: %3&lt;/p&gt;&lt;p&gt;Distributed under the MIT licence (Help &amp;gt; License).&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Quillmere %1&lt;/b&gt;&lt;/p&gt;&lt;p&gt;Exportiert Tomboy-Notizen als Text-, Markdown- oder HTML-Dateien.&lt;/p&gt;&lt;p&gt;Die Notizen werden gelesen aus: %2&lt;br&gt;und geschrieben nach: %3&lt;/p&gt;&lt;p&gt;Verbreitet unter der MIT-Lizenz (Hilfe &amp;gt; Lizenz).&lt;/p&gt;</translation>
    </message>
    <message>
        <source>About Quillmere</source>
        <translation>Über Quillmere</translation>
    </message>
    <message>
        <source>the window opens on one folder, not %1</source>
        <translation>das Fenster öffnet einen Ordner, nicht %1</translation>
    </message>
    <message>
        <source>the source %1 is not a folder</source>
        <translation>die Quelle %1 ist kein Ordner</translation>
    </message>
    <message>
        <source>the source folder %1 does not exist</source>
        <translation>der Quellordner %1 existiert nicht</translation>
    </message>
    <message>
        <source>Quillmere export ended</source>
        <translation>Quillmere-Export beendet</translation>
    </message>
    <message>
        <source>Unreadable: the note file could not be read: %1</source>
        <translation>Unlesbar: Die Notizdatei konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Success: Item has been exported as %1</source>
        <translation>Erfolgreich: Die Notiz wurde als %1 exportiert</translation>
    </message>
    <message>
        <source>the note file could not be read: %1</source>
        <translation>die Notizdatei konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Export stopped, the destination is full: %1 written, %2 skipped, %3 failed, %4 not reached.</source>
        <translation>Export angehalten, das Ziel ist voll: %1 geschrieben, %2 übersprungen, %3 fehlgeschlagen, %4 nicht erreicht.</translation>
    </message>
    <message>
        <source>Export finished with failures: %1 written, %2 skipped, %3 failed, %4 not reached.</source>
        <translation>Export mit Fehlern beendet: %1 geschrieben, %2 übersprungen, %3 fehlgeschlagen, %4 nicht erreicht.</translation>
    </message>
    <message>
        <source>Warning: %1</source>
        <translation>Warnung: %1</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Reading %1 of %2 notes, %3 notes/s</source>
        <translation>%1 von %2 Notizen gelesen, %3 Notizen/s</translation>
    </message>
    <message>
        <source>%1 listed, %2 unreadable</source>
        <translation>%1 aufgelistet, %2 unlesbar</translation>
    </message>
    <message>
        <source>cannot make the destination folder %1: %2</source>
        <translation>der Zielordner %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>not a folder</source>
        <translation>kein Ordner</translation>
    </message>
    <message>
        <source>Exporting %1 of %2 notes, %3 notes/s</source>
        <translation>%1 von %2 Notizen exportiert, %3 Notizen/s</translation>
    </message>
    <message>
        <source>the export stopped: the destination is full</source>
        <translation>der Export wurde angehalten: das Ziel ist voll</translation>
    </message>
    <message>
        <source>%1 exported, %2 skipped, %3 failed, %4 not reached</source>
        <translation>%1 exportiert, %2 übersprungen, %3 fehlgeschlagen, %4 nicht erreicht</translation>
    </message>
    <message>
        <source>Try &apos;quillmere --help&apos; for more information.</source>
        <translation>Mehr dazu mit „quillmere --help“.</translation>
    </message>
    <message>
        <source>Lists the notes below the source folder.</source>
        <translation>Listet die Notizen unterhalb des Quellordners auf.</translation>
    </message>
    <message>
        <source>Exports every note into the destination folder.</source>
        <translation>Exportiert jede Notiz in den Zielordner.</translation>
    </message>
    <message>
        <source>The folder to look for notes in (default: %1).</source>
        <translation>Der Ordner, in dem Notizen gesucht werden (Vorgabe: %1).</translation>
    </message>
    <message>
        <source>The folder to write into, made when missing (default: %1).</source>
        <translation>Der Ordner, in den geschrieben wird; er wird angelegt, wenn er fehlt (Vorgabe: %1).</translation>
    </message>
    <message>
        <source>What to do with a file that exists already: skip it, overwrite it, or abort the export (default: skip).</source>
        <translation>Was mit einer schon vorhandenen Datei geschieht: überspringen (skip), überschreiben (overwrite) oder den Export abbrechen (abort); Vorgabe: skip.</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>unerwartetes Argument „%1“</translation>
    </message>
    <message>
        <source>give either --list or --export</source>
        <translation>entweder --list oder --export angeben</translation>
    </message>
    <message>
        <source>--existing takes skip, overwrite or abort, not &apos;%1&apos;</source>
        <translation>--existing nimmt skip, overwrite oder abort, nicht „%1“</translation>
    </message>
    <message>
        <source>--%1 takes a folder, not an empty name</source>
        <translation>--%1 nimmt einen Ordner, keinen leeren Namen</translation>
    </message>
    <message>
        <source>write error: %1</source>
        <translation>Schreibfehler: %1</translation>
    </message>
    <message>
        <source>write error</source>
        <translation>Schreibfehler</translation>
    </message>
    <message>
        <source>Markdown: starts each file with YAML front matter (title, dates, tags, notebook).</source>
        <translation>Markdown: beginnt jede Datei mit YAML-Front-Matter (Titel, Daten, Schlagwörter, Notizbuch).</translation>
    </message>
    <message>
        <source>Writes each note into a folder named after its notebook; notes in none stay at the top.</source>
        <translation>Schreibt jede Notiz in einen Ordner, der nach ihrem Notizbuch benannt ist; Notizen ohne Notizbuch bleiben oben.</translation>
    </message>
    <message>
        <source>Leaves the template notes out of the export.</source>
        <translation>Lässt die Vorlagennotizen beim Export aus.</translation>
    </message>
    <message>
        <source>--destination, --existing, --format, --front-matter, --notebook-folders and --skip-templates go with --export only</source>
        <translation>--destination, --existing, --format, --front-matter, --notebook-folders und --skip-templates gehören nur zu --export</translation>
    </message>
    <message>
        <source>--front-matter goes with --format markdown or obsidian only</source>
        <translation>--front-matter gehört nur zu --format markdown oder obsidian</translation>
    </message>
    <message>
        <source>Template note</source>
        <translation>Vorlagennotiz</translation>
    </message>
    <message>
        <source>Notebook: %1</source>
        <translation>Notizbuch: %1</translation>
    </message>
    <message>
        <source>Tags: %1</source>
        <translation>Schlagwörter: %1</translation>
    </message>
    <message>
        <source>Created: %1</source>
        <translation>Erstellt: %1</translation>
    </message>
    <message>
        <source>Changed: %1</source>
        <translation>Geändert: %1</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source>Not in a notebook</source>
        <translation>In keinem Notizbuch</translation>
    </message>
    <message>
        <source>The index %1 could not be written: %2</source>
        <translation>Das Inhaltsverzeichnis %1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>could not write the index %1: %2</source>
        <translation>das Inhaltsverzeichnis %1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Exports Tomboy notes as text, Markdown or HTML files. Without options, or with a folder, it opens its window.
What the Markdown and the HTML keep of the notes&apos; marks, lists and links, and what they lose, is listed under MARKDOWN and HTML in quillmere(1).</source>
        <translation>Exportiert Tomboy-Notizen als Text-, Markdown- oder HTML-Dateien. Ohne Optionen, oder mit einem Ordner, öffnet es sein Fenster.
Was das Markdown und das HTML von den Auszeichnungen, Listen und Verweisen der Notizen behalten und was sie verlieren, steht unter MARKDOWN und HTML in quillmere(1).</translation>
    </message>
    <message>
        <source>What to write: the notes&apos; text as it is (.txt), CommonMark Markdown (.md) with the notes&apos; marks, lists and links, Markdown for Obsidian and Logseq, or HTML pages (.html) with every mark and an index.html that lists them (default: text).</source>
        <translation>Was geschrieben wird: der Text der Notizen, wie er ist (.txt), CommonMark-Markdown (.md) mit den Auszeichnungen, Listen und Verweisen der Notizen, Markdown für Obsidian und Logseq, oder HTML-Seiten (.html) mit jeder Auszeichnung und einer index.html, die sie auflistet (Vorgabe: text).</translation>
    </message>
    <message>
        <source>--format takes text, markdown, obsidian or html, not &apos;%1&apos;</source>
        <translation>--format nimmt text, markdown, obsidian oder html, nicht &apos;%1&apos;</translation>
    </message>
</context>
</TS>
