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
        <source>Open destination folder</source>
        <translation>Zielordner öffnen</translation>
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
</context>
</TS>
