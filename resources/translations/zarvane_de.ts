<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BodyInflater</name>
    <message>
        <source>The response&apos;s encoding &quot;%1&quot; is not known</source>
        <translation>Die Kodierung „%1“ der Antwort ist unbekannt</translation>
    </message>
    <message>
        <source>The compressed response could not be decoded</source>
        <translation>Die komprimierte Antwort ließ sich nicht entpacken</translation>
    </message>
    <message>
        <source>The compressed response was cut short</source>
        <translation>Die komprimierte Antwort ist unvollständig</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>FeedCheck</name>
    <message>
        <source>The feed could not be downloaded: %1</source>
        <translation>Der Feed konnte nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>The feed address answered with status %1</source>
        <translation>Die Feed-Adresse antwortete mit Status %1</translation>
    </message>
    <message>
        <source>This address holds no RSS or Atom feed: %1</source>
        <translation>Unter dieser Adresse liegt kein RSS- oder Atom-Feed: %1</translation>
    </message>
</context>
<context>
    <name>HTMLHelp</name>
    <message>
        <source>%1 is not a valid HTML Help file.</source>
        <translation>%1 ist keine gültige HTML-Hilfedatei.</translation>
    </message>
    <message>
        <source>The file %1 does not exist.
Please make sure the correct path and file name have been specified.</source>
        <translation>Die Datei %1 gibt es nicht.
Bitte prüfen Sie, ob Pfad und Dateiname richtig angegeben sind.</translation>
    </message>
    <message>
        <source>The file specified as the text popup source, &apos;%1&apos;, is not a valid popup file.</source>
        <translation>Die als Quelle der Hilfetexte angegebene Datei „%1“ ist keine gültige Hilfetextdatei.</translation>
    </message>
    <message>
        <source>The help file %1 cannot be shown: %2.
Open it in a browser yourself.</source>
        <translation>Die Hilfedatei %1 kann nicht angezeigt werden: %2.
Öffnen Sie sie selbst in einem Browser.</translation>
    </message>
</context>
<context>
    <name>HeadlineToolTip</name>
    <message>
        <source>%1
%2, arrived %3</source>
        <translation>%1
%2, eingetroffen %3</translation>
    </message>
    <message>
        <source>%1, and one more watched headline</source>
        <translation>%1, und eine weitere beobachtete Meldung</translation>
    </message>
    <message>
        <source>%1, and %2 more watched headlines</source>
        <translation>%1, und %2 weitere beobachtete Meldungen</translation>
    </message>
    <message>
        <source>The link leads to %1 and is not opened: its address puts a user name before the host</source>
        <translation>Der Link führt zu %1 und wird nicht geöffnet: seine Adresse stellt einen Benutzernamen vor den Host</translation>
    </message>
</context>
<context>
    <name>HttpClient</name>
    <message>
        <source>proxy %1:%2</source>
        <translation>Proxy %1:%2</translation>
    </message>
    <message>
        <source>%1 refused the connection</source>
        <translation>%1 hat die Verbindung abgelehnt</translation>
    </message>
    <message>
        <source>%1: connection refused</source>
        <translation>%1: Verbindung abgelehnt</translation>
    </message>
    <message>
        <source>%1: host not found</source>
        <translation>%1: Rechner nicht gefunden</translation>
    </message>
    <message>
        <source>%1: no answer in time</source>
        <translation>%1: keine rechtzeitige Antwort</translation>
    </message>
    <message>
        <source>%1 asks for a password</source>
        <translation>%1 verlangt ein Passwort</translation>
    </message>
    <message>
        <source>%1: the server closed the connection</source>
        <translation>%1: der Server hat die Verbindung beendet</translation>
    </message>
    <message>
        <source>The proxy server&apos;s address or port is not valid</source>
        <translation>Adresse oder Port des Proxyservers sind ungültig</translation>
    </message>
    <message>
        <source>Not an http or https address: %1</source>
        <translation>Keine http- oder https-Adresse: %1</translation>
    </message>
    <message>
        <source>The response is larger than 16 MiB</source>
        <translation>Die Antwort ist größer als 16 MiB</translation>
    </message>
    <message>
        <source>No complete response within %1 s</source>
        <translation>Keine vollständige Antwort innerhalb von %1 s</translation>
    </message>
    <message>
        <source>Redirected to an address that is not http or https</source>
        <translation>Weitergeleitet an eine Adresse, die nicht http oder https ist</translation>
    </message>
    <message>
        <source>Too many redirects</source>
        <translation>Zu viele Weiterleitungen</translation>
    </message>
    <message>
        <source>The transfer was cancelled</source>
        <translation>Die Übertragung wurde abgebrochen</translation>
    </message>
    <message>
        <source>%1: could not connect</source>
        <translation>%1: keine Verbindung möglich</translation>
    </message>
    <message>
        <source>%1: the response was cut short</source>
        <translation>%1: die Antwort ist unvollständig</translation>
    </message>
    <message>
        <source>%1: the compressed response could not be decoded</source>
        <translation>%1: die komprimierte Antwort ließ sich nicht entpacken</translation>
    </message>
    <message>
        <source>%1: the server&apos;s certificate is not trusted</source>
        <translation>%1: dem Zertifikat des Servers wird nicht vertraut</translation>
    </message>
    <message>
        <source>The transfer helper gave a malformed result</source>
        <translation>Das Übertragungsprogramm lieferte ein fehlerhaftes Ergebnis</translation>
    </message>
    <message>
        <source>The transfer helper %1 could not be started: %2</source>
        <translation>Das Übertragungsprogramm %1 ließ sich nicht starten: %2</translation>
    </message>
    <message>
        <source>The transfer helper crashed</source>
        <translation>Das Übertragungsprogramm ist abgestürzt</translation>
    </message>
    <message>
        <source>The transfer helper ended with status %1</source>
        <translation>Das Übertragungsprogramm endete mit Status %1</translation>
    </message>
</context>
<context>
    <name>OpenUrl</name>
    <message>
        <source>xdg-open, which opens it, cannot be started</source>
        <translation>xdg-open, das sie öffnet, lässt sich nicht starten</translation>
    </message>
    <message>
        <source>xdg-open ended abnormally</source>
        <translation>xdg-open wurde unerwartet beendet</translation>
    </message>
    <message>
        <source>no browser was found</source>
        <translation>es wurde kein Browser gefunden</translation>
    </message>
    <message>
        <source>xdg-open failed (status %1)</source>
        <translation>xdg-open ist gescheitert (Status %1)</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2.
Links open in the desktop&apos;s default browser; set one to open them.</source>
        <translation>%1 lässt sich nicht öffnen: %2.
Links öffnen sich im Standardbrowser der Arbeitsumgebung; legen Sie einen fest, um sie zu öffnen.</translation>
    </message>
</context>
<context>
    <name>PopupMenu</name>
    <message>
        <source>&amp;Pause Ticker</source>
        <translation>Laufschrift &amp;anhalten</translation>
    </message>
    <message>
        <source>&amp;Start Ticker</source>
        <translation>Laufschrift &amp;starten</translation>
    </message>
    <message>
        <source>Scroll ticker to &amp;Right</source>
        <translation>Nach &amp;rechts laufen lassen</translation>
    </message>
    <message>
        <source>Scroll ticker to &amp;Left</source>
        <translation>Nach &amp;links laufen lassen</translation>
    </message>
    <message>
        <source>Dock ticker at &amp;Top</source>
        <translation>&amp;Oben andocken</translation>
    </message>
    <message>
        <source>Dock ticker at &amp;Bottom</source>
        <translation>&amp;Unten andocken</translation>
    </message>
    <message>
        <source>&amp;Hide ticker</source>
        <translation>Laufschrift &amp;verbergen</translation>
    </message>
    <message>
        <source>Sh&amp;ow ticker</source>
        <translation>Laufschrift &amp;zeigen</translation>
    </message>
    <message>
        <source>&amp;Contact us</source>
        <translation>&amp;Kontakt</translation>
    </message>
    <message>
        <source>Se&amp;ttings ..</source>
        <translation>Einstellun&amp;gen ..</translation>
    </message>
    <message>
        <source>H&amp;elp ..</source>
        <translation>&amp;Hilfe ..</translation>
    </message>
    <message>
        <source>&amp;About ..</source>
        <translation>Ü&amp;ber ..</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>Rece&amp;nt headlines...</source>
        <translation>&amp;Neueste Schlagzeilen...</translation>
    </message>
</context>
<context>
    <name>PreferencesDialog</name>
    <message>
        <source>Ticker preferences</source>
        <translation>Laufschrift anpassen</translation>
    </message>
    <message>
        <source>&amp;Pause while the pointer is over the ticker</source>
        <translation>&amp;Anhalten, solange der Mauszeiger darüber steht</translation>
    </message>
    <message>
        <source>Sp&amp;eed</source>
        <translation>&amp;Tempo</translation>
    </message>
    <message>
        <source>&amp;Text colour...</source>
        <translation>&amp;Schriftfarbe...</translation>
    </message>
    <message>
        <source>&amp;New headline colour...</source>
        <translation>Farbe &amp;neuer Meldungen...</translation>
    </message>
    <message>
        <source>&amp;Background colour...</source>
        <translation>&amp;Hintergrundfarbe...</translation>
    </message>
    <message>
        <source>W&amp;atched headline colour...</source>
        <translation>Farbe &amp;beobachteter Meldungen...</translation>
    </message>
    <message>
        <source>&amp;Original look</source>
        <translation>&amp;Ursprüngliches Aussehen</translation>
    </message>
    <message>
        <source>Follow the desktop&apos;s colours</source>
        <translation>Farben der Arbeitsfläche übernehmen</translation>
    </message>
    <message>
        <source>&amp;Watch words</source>
        <translation>&amp;Merkwörter</translation>
    </message>
    <message>
        <source>Watch the &amp;monitored symbols too</source>
        <translation>Auch die &amp;überwachten Symbole beobachten</translation>
    </message>
    <message>
        <source>Show a desktop &amp;notification for watched headlines</source>
        <translation>Für beobachtete Meldungen eine &amp;Benachrichtigung zeigen</translation>
    </message>
    <message>
        <source>&amp;Hide headlines with</source>
        <translation>Meldungen &amp;ausblenden mit</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>The ticker stops while the mouse pointer is over it</source>
        <translation>Die Laufschrift hält an, solange der Mauszeiger über ihr steht</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>How fast the headlines move, from slow to fast</source>
        <translation>Wie schnell die Meldungen laufen, von langsam bis schnell</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>The font of the headlines</source>
        <translation>Die Schrift der Meldungen</translation>
    </message>
    <message>
        <source>Text colour</source>
        <translation>Schriftfarbe</translation>
    </message>
    <message>
        <source>The colour of headlines that are not new</source>
        <translation>Die Farbe der Meldungen, die nicht mehr neu sind</translation>
    </message>
    <message>
        <source>New headline colour</source>
        <translation>Farbe neuer Meldungen</translation>
    </message>
    <message>
        <source>The colour of new headlines</source>
        <translation>Die Farbe neuer Meldungen</translation>
    </message>
    <message>
        <source>Background colour</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <source>The colour behind the headlines</source>
        <translation>Die Farbe hinter den Meldungen</translation>
    </message>
    <message>
        <source>Watched headline colour</source>
        <translation>Farbe beobachteter Meldungen</translation>
    </message>
    <message>
        <source>The colour of new headlines that hold a watch word</source>
        <translation>Die Farbe neuer Meldungen, die ein Merkwort enthalten</translation>
    </message>
    <message>
        <source>Original look</source>
        <translation>Ursprüngliches Aussehen</translation>
    </message>
    <message>
        <source>Goes back to the ticker&apos;s own font and colours</source>
        <translation>Zurück zur eigenen Schrift und zu den eigenen Farben der Laufschrift</translation>
    </message>
    <message>
        <source>The ticker takes the colours of the desktop&apos;s theme</source>
        <translation>Die Laufschrift übernimmt die Farben des Designs der Arbeitsfläche</translation>
    </message>
    <message>
        <source>Watch words</source>
        <translation>Merkwörter</translation>
    </message>
    <message>
        <source>Words and symbols, separated by commas, that mark a headline</source>
        <translation>Wörter und Symbole, durch Kommas getrennt, die eine Meldung hervorheben</translation>
    </message>
    <message>
        <source>Watch the monitored symbols too</source>
        <translation>Auch die überwachten Symbole beobachten</translation>
    </message>
    <message>
        <source>The symbols monitored in the news source are watch words as well</source>
        <translation>Die bei der Nachrichtenquelle überwachten Symbole gelten auch als Merkwörter</translation>
    </message>
    <message>
        <source>Show a desktop notification for watched headlines</source>
        <translation>Für beobachtete Meldungen eine Benachrichtigung zeigen</translation>
    </message>
    <message>
        <source>A watched headline also appears as a desktop notification</source>
        <translation>Eine beobachtete Meldung erscheint auch als Benachrichtigung auf der Arbeitsfläche</translation>
    </message>
    <message>
        <source>Hide headlines with</source>
        <translation>Meldungen ausblenden mit</translation>
    </message>
    <message>
        <source>Words, separated by commas; headlines that hold one are not shown</source>
        <translation>Wörter, durch Kommas getrennt; Meldungen, die eines enthalten, werden nicht gezeigt</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Back to the settings; their Save keeps these preferences as well</source>
        <translation>Zurück zu den Einstellungen; deren Speichern sichert auch diese Anpassungen</translation>
    </message>
    <message>
        <source>&amp;Font: %1, %2</source>
        <translation>&amp;Schrift: %1, %2</translation>
    </message>
    <message>
        <source>&amp;Font: the ticker&apos;s own</source>
        <translation>&amp;Schrift: die eigene der Laufschrift</translation>
    </message>
    <message>
        <source>Cance&amp;l</source>
        <translation>Abb&amp;rechen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Takes back the changes made since this window opened</source>
        <translation>Nimmt die Änderungen zurück, die seit dem Öffnen dieses Fensters gemacht wurden</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>The strip as these preferences show it</source>
        <translation>Die Laufschrift, wie diese Einstellungen sie zeigen</translation>
    </message>
    <message>
        <source>%1 pixels a second</source>
        <translation>%1 Pixel pro Sekunde</translation>
    </message>
</context>
<context>
    <name>PreviewStrip</name>
    <message>
        <source>Preview: a headline as the strip shows it</source>
        <translation>Vorschau: eine Meldung, wie die Laufschrift sie zeigt</translation>
    </message>
    <message>
        <source>Another headline</source>
        <translation>Eine weitere Meldung</translation>
    </message>
</context>
<context>
    <name>ProgramError</name>
    <message>
        <source>Stored properties, line %1: %2</source>
        <translation>Gespeicherte Eigenschaften, Zeile %1: %2</translation>
    </message>
    <message>
        <source>Cannot read stored properties %1</source>
        <translation>Gespeicherte Eigenschaften %1 können nicht gelesen werden</translation>
    </message>
    <message>
        <source>Type mismatch in stored property %1</source>
        <translation>Typen unverträglich in der gespeicherten Eigenschaft %1</translation>
    </message>
    <message>
        <source>Overflow</source>
        <translation>Überlauf</translation>
    </message>
    <message>
        <source>Invalid property value</source>
        <translation>Ungültiger Eigenschaftswert</translation>
    </message>
    <message>
        <source>Control array element does not exist</source>
        <translation>Steuerelementfeld-Element existiert nicht</translation>
    </message>
    <message>
        <source>Subscript out of range</source>
        <translation>Index außerhalb des gültigen Bereichs</translation>
    </message>
    <message>
        <source>The connection to the Wayland compositor is broken</source>
        <translation>Die Verbindung zum Wayland-Compositor ist abgebrochen</translation>
    </message>
    <message>
        <source>The X server refused %1 (X error %2)</source>
        <translation>Der X-Server hat %1 abgelehnt (X-Fehler %2)</translation>
    </message>
    <message>
        <source>The connection to the X server is broken</source>
        <translation>Die Verbindung zum X-Server ist abgebrochen</translation>
    </message>
    <message>
        <source>the file or its folder is read-only</source>
        <translation>die Datei oder ihr Ordner ist schreibgeschützt</translation>
    </message>
    <message>
        <source>it was written by a newer version of Zarvane</source>
        <translation>er wurde von einer neueren Version von Zarvane geschrieben</translation>
    </message>
    <message>
        <source>it is a symbolic link, which is not followed</source>
        <translation>er ist ein symbolischer Link, dem nicht gefolgt wird</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>er ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is not a settings store or cannot be read</source>
        <translation>er ist kein Einstellungsspeicher oder kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>it holds another program&apos;s data</source>
        <translation>er enthält die Daten eines anderen Programms</translation>
    </message>
    <message>
        <source>it is damaged (%1)</source>
        <translation>er ist beschädigt (%1)</translation>
    </message>
    <message>
        <source>The settings store &quot;%1&quot; cannot be used: %2.</source>
        <translation>Der Einstellungsspeicher „%1“ kann nicht verwendet werden: %2.</translation>
    </message>
    <message>
        <source>a write failed, nothing was saved</source>
        <translation>ein Schreibvorgang ist fehlgeschlagen, nichts wurde gespeichert</translation>
    </message>
</context>
<context>
    <name>ProgramOptions</name>
    <message>
        <source>usage: zarvane [CODE]
       zarvane --status | --help | --version
Starts the Zarvane news ticker. CODE, used on the first start only, is the
distribution code.
  --status       whether Zarvane runs, its last download and what failed
  -h, --help     this text
  -v, --version  the program&apos;s version
</source>
        <translation>Aufruf: zarvane [CODE]
        zarvane --status | --help | --version
Startet den Nachrichtenticker Zarvane. CODE, nur beim ersten Start verwendet, ist der
Vertriebscode.
  --status       ob Zarvane läuft, sein letzter Abruf und was fehlschlug
  -h, --help     dieser Text
  -v, --version  die Version des Programms
</translation>
    </message>
    <message>
        <source>Zarvane is running.</source>
        <translation>Zarvane läuft.</translation>
    </message>
    <message>
        <source>Zarvane is running but does not answer.</source>
        <translation>Zarvane läuft, antwortet aber nicht.</translation>
    </message>
    <message>
        <source>Zarvane is not running.</source>
        <translation>Zarvane läuft nicht.</translation>
    </message>
    <message>
        <source>Try &apos;zarvane --help&apos;.</source>
        <translation>Siehe &apos;zarvane --help&apos;.</translation>
    </message>
</context>
<context>
    <name>SaveSetup</name>
    <message>
        <source>Invalid proxy address</source>
        <translation>Ungültige Proxy-Adresse</translation>
    </message>
    <message>
        <source>Invalid Monitor time. Must be at least 1</source>
        <translation>Ungültiges Abrufintervall. Es muss mindestens 1 sein</translation>
    </message>
    <message>
        <source>Invalid Cache Size. Must be at least 1</source>
        <translation>Ungültige Speichergröße. Sie muss mindestens 1 sein</translation>
    </message>
    <message>
        <source>Symbol %1 is invalid</source>
        <translation>Das Symbol %1 ist ungültig</translation>
    </message>
</context>
<context>
    <name>SettingsTool</name>
    <message>
        <source>expected NAME=VALUE</source>
        <translation>erwartet NAME=WERT</translation>
    </message>
    <message>
        <source>a backslash that starts no escape</source>
        <translation>ein Backslash, der keine Maskierung einleitet</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no value name</source>
        <translation>„%1“ ist kein Wertname</translation>
    </message>
    <message>
        <source>Zarvane is running and saves its settings when it exits; exit it first, nothing was written</source>
        <translation>Zarvane läuft und speichert seine Einstellungen beim Beenden; beenden Sie es zuerst, nichts wurde geschrieben</translation>
    </message>
    <message>
        <source>cannot open the single-instance lock: %1, nothing was written</source>
        <translation>die Sperre gegen einen zweiten Start lässt sich nicht öffnen: %1, nichts wurde geschrieben</translation>
    </message>
    <message>
        <source>%1, nothing was written</source>
        <translation>%1, nichts wurde geschrieben</translation>
    </message>
    <message>
        <source>(scrambled)</source>
        <translation>(verschlüsselt)</translation>
    </message>
    <message>
        <source>no value %1</source>
        <translation>kein Wert %1</translation>
    </message>
    <message>
        <source>%1 is not a value the program reads (minutes, store size, mode and the start options are packed in Flags), nothing was written</source>
        <translation>%1 ist kein Wert, den das Programm liest (Minuten, Speichergröße, Modus und die Startoptionen stehen gepackt in Flags), nichts wurde geschrieben</translation>
    </message>
    <message>
        <source>settings exist already; nothing was written</source>
        <translation>Einstellungen sind schon vorhanden; nichts wurde geschrieben</translation>
    </message>
    <message>
        <source>no settings are stored yet, so the program&apos;s first start puts its default over %1; run &apos;zarvane-settings init&apos; first</source>
        <translation>noch sind keine Einstellungen gespeichert, daher setzt der erste Start des Programms seinen Standardwert über %1; führen Sie zuerst &apos;zarvane-settings init&apos; aus</translation>
    </message>
    <message>
        <source>usage: zarvane-settings path | list | get NAME | set NAME VALUE | delete NAME | export |
                        import [FILE|-] | init [CODE] |
                        import-opml [--keep-credentials] FILE|- | export-opml |
                        add-feed ADDRESS [NAME] | help
The values are those of the settings key of the user&apos;s store; scrambled ones are shown and
taken in plain text. Commands that write refuse while Zarvane runs.
</source>
        <translation>Aufruf: zarvane-settings path | list | get NAME | set NAME WERT | delete NAME | export |
                         import [DATEI|-] | init [CODE] |
                         import-opml [--keep-credentials] DATEI|- | export-opml |
                         add-feed ADRESSE [NAME] | help
Die Werte sind die des Einstellungsschlüssels im Speicher des Benutzers; verschlüsselte werden
im Klartext gezeigt und angenommen. Schreibende Befehle verweigern, solange Zarvane läuft.
</translation>
    </message>
    <message>
        <source>no source has the id %1 (the sources are %2)</source>
        <translation>keine Quelle hat die Kennung %1 (die Quellen sind %2)</translation>
    </message>
    <message>
        <source>Zarvane keeps at most %1 feeds of your own</source>
        <translation>Zarvane behält höchstens %1 eigene Feeds</translation>
    </message>
    <message>
        <source>added %1 as OwnFeed%2: %3</source>
        <translation>%1 als OwnFeed%2 hinzugefügt: %3</translation>
    </message>
    <message>
        <source>This feed is in the list already as %1</source>
        <translation>Dieser Feed steht bereits als %1 in der Liste</translation>
    </message>
    <message>
        <source>%1 is a web page that names %2 feeds: give the address of the one you mean, nothing was written</source>
        <translation>%1 ist eine Webseite, die %2 Feeds nennt: geben Sie die Adresse des gemeinten an, es wurde nichts geschrieben</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>%1 is not a folder of this user&apos;s own</source>
        <translation>%1 ist kein eigener Ordner dieses Benutzers</translation>
    </message>
    <message>
        <source>%1 is not a file of this user&apos;s own</source>
        <translation>%1 ist keine eigene Datei dieses Benutzers</translation>
    </message>
</context>
<context>
    <name>Ticker</name>
    <message>
        <source>Ticker control by Orvenix</source>
        <translation>Laufschrift-Steuerelement von Orvenix</translation>
    </message>
</context>
<context>
    <name>UpdateStep</name>
    <message>
        <source>Could not contact URL update server
Continuing with default URL&apos;s</source>
        <translation>Der Aktualisierungsserver war nicht zu erreichen
Es geht mit den vorgegebenen Adressen weiter</translation>
    </message>
</context>
<context>
    <name>ValueChecks</name>
    <message>
        <source>%1 is True or False</source>
        <translation>%1 ist True oder False</translation>
    </message>
    <message>
        <source>%1 is a number from %2 to %3</source>
        <translation>%1 ist eine Zahl von %2 bis %3</translation>
    </message>
    <message>
        <source>start at log-on</source>
        <translation>Start bei der Anmeldung</translation>
    </message>
    <message>
        <source>minutes between news cycles</source>
        <translation>Minuten zwischen zwei Nachrichtenabrufen</translation>
    </message>
    <message>
        <source>headlines the strip keeps</source>
        <translation>Schlagzeilen, die das Band behält</translation>
    </message>
    <message>
        <source>strip shown at start</source>
        <translation>Band beim Start gezeigt</translation>
    </message>
    <message>
        <source>strip shown for news</source>
        <translation>Band bei Nachrichten gezeigt</translation>
    </message>
    <message>
        <source>all news of the source</source>
        <translation>alle Nachrichten der Quelle</translation>
    </message>
    <message>
        <source>number of news sources</source>
        <translation>Anzahl der Nachrichtenquellen</translation>
    </message>
    <message>
        <source>Flags holds exactly %1 characters</source>
        <translation>Flags enthält genau %1 Zeichen</translation>
    </message>
    <message>
        <source>ProxyPort is a port number up to 65535</source>
        <translation>ProxyPort ist eine Portnummer bis 65535</translation>
    </message>
    <message>
        <source>a news source record has nine fields, each ended by @@</source>
        <translation>ein Nachrichtenquellen-Eintrag hat neun Felder, jedes mit @@ beendet</translation>
    </message>
    <message>
        <source>a news source record has at most %1 symbols</source>
        <translation>ein Nachrichtenquellen-Eintrag hat höchstens %1 Symbole</translation>
    </message>
    <message>
        <source>Flags position %1 (%2) holds 0 or 1, not &quot;%3&quot;</source>
        <translation>Flags-Position %1 (%2) enthält 0 oder 1, nicht „%3“</translation>
    </message>
    <message>
        <source>Flags positions %1-%2 (%3) holds a number from %4 to %5, not &quot;%6&quot;</source>
        <translation>Flags-Positionen %1-%2 (%3) enthalten eine Zahl von %4 bis %5, nicht „%6“</translation>
    </message>
    <message>
        <source>%1 is a number from 0 to 99</source>
        <translation>%1 ist eine Zahl von 0 bis 99</translation>
    </message>
    <message>
        <source>%1 holds source ids separated by commas, not &quot;%2&quot;</source>
        <translation>%1 enthält durch Kommas getrennte Quellkennungen, nicht &quot;%2&quot;</translation>
    </message>
    <message>
        <source>SourceMarks holds entries ID:label:#rrggbb, a label of up to %1 characters, not &quot;%2&quot;</source>
        <translation>SourceMarks enthält Einträge ID:Kürzel:#rrggbb mit einem Kürzel von bis zu %1 Zeichen, nicht &quot;%2&quot;</translation>
    </message>
</context>
<context>
    <name>frmAddFeed</name>
    <message>
        <source>Add feed</source>
        <translation>Feed hinzufügen</translation>
    </message>
    <message>
        <source>optional: ## stands for the symbols</source>
        <translation>freiwillig: ## steht für die Symbole</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Feed address</source>
        <translation>Feed-Adresse</translation>
    </message>
    <message>
        <source>Feed address per symbol</source>
        <translation>Feed-Adresse je Symbol</translation>
    </message>
    <message>
        <source>Feeds of the page</source>
        <translation>Feeds der Seite</translation>
    </message>
    <message>
        <source>This page offers %1 feeds: choose one and press Add</source>
        <translation>Diese Seite bietet %1 Feeds an: wählen Sie einen und drücken Sie Hinzufügen</translation>
    </message>
</context>
<context>
    <name>frmGetNews</name>
    <message>
        <source>%1 registry keys are corrupted.<byte value="xd"/>
please exit and start again. Contact ORVENIX if the error continues</source>
        <translation>Die Registrierungsschlüssel von %1 sind beschädigt.<byte value="xd"/>
Bitte beenden Sie das Programm und starten Sie es neu. Wenden Sie sich an ORVENIX, wenn der Fehler bleibt</translation>
    </message>
    <message>
        <source>Web layout has changed for this news Source</source>
        <translation>Der Aufbau der Webseite dieser Nachrichtenquelle hat sich geändert</translation>
    </message>
    <message>
        <source>no internet connection</source>
        <translation>keine Internetverbindung</translation>
    </message>
    <message>
        <source>The program is closing</source>
        <translation>Das Programm wird beendet</translation>
    </message>
    <message>
        <source>There is no internet connection, so the feed could not be checked</source>
        <translation>Es gibt keine Internetverbindung, daher konnte der Feed nicht geprüft werden</translation>
    </message>
    <message>
        <source>%1 is gone (410): it is not asked again until you save the settings</source>
        <translation>%1 gibt es nicht mehr (410): die Quelle wird erst wieder abgefragt, wenn Sie die Einstellungen speichern</translation>
    </message>
    <message>
        <source>%1 asks to wait (status %2): next try at %3</source>
        <translation>%1 bittet zu warten (Status %2): nächster Versuch um %3</translation>
    </message>
    <message>
        <source>%1 answered with status %2</source>
        <translation>%1 antwortete mit Status %2</translation>
    </message>
    <message>
        <source>The source does not hold a feed</source>
        <translation>Die Quelle enthält keinen Feed</translation>
    </message>
    <message>
        <source>This address is a web page that names feeds</source>
        <translation>Diese Adresse ist eine Webseite, die Feeds nennt</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>frmHistory</name>
    <message>
        <source>Recent headlines</source>
        <translation>Neueste Schlagzeilen</translation>
    </message>
    <message>
        <source>Type to find a headline</source>
        <translation>Tippen, um eine Schlagzeile zu finden</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>&amp;Find:</source>
        <translation>&amp;Suchen:</translation>
    </message>
    <message>
        <source>Watched</source>
        <translation>Beobachtet</translation>
    </message>
    <message>
        <source>Arrived</source>
        <translation>Eingetroffen</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Headline</source>
        <translation>Schlagzeile</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>No headline holds &quot;%1&quot;.</source>
        <translation>Keine Schlagzeile enthält &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>Downloading from internet</source>
        <translation>Wird aus dem Internet geladen</translation>
    </message>
    <message>
        <source>Waiting for internet connection</source>
        <translation>Warten auf die Internetverbindung</translation>
    </message>
    <message>
        <source>Last download: %1</source>
        <translation>Letzter Abruf: %1</translation>
    </message>
    <message>
        <source>No headlines downloaded yet</source>
        <translation>Noch keine Meldungen abgerufen</translation>
    </message>
    <message>
        <source>%1: the stored settings: %2; the default is used instead</source>
        <translation>%1: in den gespeicherten Einstellungen: %2; stattdessen gilt der Standardwert</translation>
    </message>
</context>
<context>
    <name>frmMessage</name>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Message from %1</source>
        <translation>Nachricht von %1</translation>
    </message>
    <message>
        <source>A message from the maker&apos;s update server</source>
        <translation>Eine Nachricht vom Aktualisierungsserver des Herstellers</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>The text of the message, read only</source>
        <translation>Der Text der Nachricht, nur zum Lesen</translation>
    </message>
    <message>
        <source>Closes the message</source>
        <translation>Schließt die Nachricht</translation>
    </message>
    <message numerus="yes">
        <source>[The message goes on for %n more characters that are not shown.]</source>
        <translation>
            <numerusform>[Die Nachricht geht noch um %n Zeichen weiter, das nicht gezeigt wird.]</numerusform>
            <numerusform>[Die Nachricht geht noch um %n Zeichen weiter, die nicht gezeigt werden.]</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>frmSetup</name>
    <message>
        <source>%1 Setttings</source>
        <translation>%1 Einstellungen</translation>
    </message>
    <message>
        <source>Ticker &amp;preferences...</source>
        <translation>Laufschrift an&amp;passen...</translation>
    </message>
    <message>
        <source>News Source</source>
        <translation>Nachrichtenquelle</translation>
    </message>
    <message>
        <source>Monitor framework</source>
        <translation>Überwachungsumfang</translation>
    </message>
    <message>
        <source>Monitor news for all symbols</source>
        <translation>Nachrichten zu allen Symbolen</translation>
    </message>
    <message>
        <source>Monitor the following symbols only</source>
        <translation>Nur Nachrichten zu diesen Symbolen</translation>
    </message>
    <message>
        <source>Program Options</source>
        <translation>Programmoptionen</translation>
    </message>
    <message>
        <source>Start at boot time</source>
        <translation>Beim Anmelden starten</translation>
    </message>
    <message>
        <source>The program will start unatended when you boot your computer</source>
        <translation>Das Programm startet von selbst, wenn Sie den Rechner starten</translation>
    </message>
    <message>
        <source>Monitor every</source>
        <translation>Abruf alle</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>News Cache</source>
        <translation>Meldungsspeicher</translation>
    </message>
    <message>
        <source>News</source>
        <translation>Meldungen</translation>
    </message>
    <message>
        <source>Ticker Options</source>
        <translation>Laufschrift</translation>
    </message>
    <message>
        <source>Start as visible</source>
        <translation>Sichtbar starten</translation>
    </message>
    <message>
        <source>Start as hidden</source>
        <translation>Verborgen starten</translation>
    </message>
    <message>
        <source>If hidden, make visible when news arrive</source>
        <translation>Wenn verborgen, bei neuen Meldungen zeigen</translation>
    </message>
    <message>
        <source>Proxy server</source>
        <translation>Proxyserver</translation>
    </message>
    <message>
        <source>Use a proxy server</source>
        <translation>Einen Proxyserver verwenden</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>The settings could not be saved.</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>New settings have been saved</source>
        <translation>Die neuen Einstellungen sind gespeichert</translation>
    </message>
    <message>
        <source>You have made changes
Do you want to cancel?</source>
        <translation>Sie haben Änderungen vorgenommen
Möchten Sie sie verwerfen?</translation>
    </message>
    <message>
        <source>You have made changes
Do you want to exit?</source>
        <translation>Sie haben Änderungen vorgenommen
Möchten Sie den Dialog verlassen?</translation>
    </message>
    <message>
        <source>The web site whose news the ticker shows</source>
        <translation>Die Website, deren Meldungen die Laufschrift zeigt</translation>
    </message>
    <message>
        <source>All news of the source, or only news about the symbols you list</source>
        <translation>Alle Meldungen der Quelle oder nur Meldungen zu den angegebenen Symbolen</translation>
    </message>
    <message>
        <source>Show all news of the chosen source</source>
        <translation>Alle Meldungen der gewählten Quelle zeigen</translation>
    </message>
    <message>
        <source>Show only news about the symbols below</source>
        <translation>Nur Meldungen zu den Symbolen unten zeigen</translation>
    </message>
    <message>
        <source>Symbols</source>
        <translation>Symbole</translation>
    </message>
    <message>
        <source>Up to ten stock symbols whose news the ticker shows</source>
        <translation>Bis zu zehn Börsensymbole, deren Meldungen die Laufschrift zeigt</translation>
    </message>
    <message>
        <source>Symbol %1</source>
        <translation>Symbol %1</translation>
    </message>
    <message>
        <source>A stock symbol, up to five characters</source>
        <translation>Ein Börsensymbol, bis zu fünf Zeichen</translation>
    </message>
    <message>
        <source>Start at log-on, how often news is read and how many headlines are kept</source>
        <translation>Start beim Anmelden, wie oft Meldungen abgerufen und wie viele behalten werden</translation>
    </message>
    <message>
        <source>Start the program by itself when you log on</source>
        <translation>Das Programm beim Anmelden von selbst starten</translation>
    </message>
    <message>
        <source>Monitor every ... minutes</source>
        <translation>Abruf alle ... Minuten</translation>
    </message>
    <message>
        <source>How many minutes pass between two readings of the news</source>
        <translation>Wie viele Minuten zwischen zwei Abrufen der Meldungen liegen</translation>
    </message>
    <message>
        <source>News cache</source>
        <translation>Meldungsspeicher</translation>
    </message>
    <message>
        <source>How many headlines the ticker keeps</source>
        <translation>Wie viele Meldungen die Laufschrift behält</translation>
    </message>
    <message>
        <source>How the ticker starts</source>
        <translation>Wie die Laufschrift startet</translation>
    </message>
    <message>
        <source>The ticker shows when the program starts</source>
        <translation>Die Laufschrift erscheint beim Programmstart</translation>
    </message>
    <message>
        <source>The ticker stays hidden when the program starts</source>
        <translation>Die Laufschrift bleibt beim Programmstart verborgen</translation>
    </message>
    <message>
        <source>A hidden ticker shows itself when new headlines arrive</source>
        <translation>Eine verborgene Laufschrift erscheint, wenn neue Meldungen eintreffen</translation>
    </message>
    <message>
        <source>The proxy server that news is read through</source>
        <translation>Der Proxyserver, über den die Meldungen abgerufen werden</translation>
    </message>
    <message>
        <source>Read news through a proxy server</source>
        <translation>Meldungen über einen Proxyserver abrufen</translation>
    </message>
    <message>
        <source>Proxy address</source>
        <translation>Proxy-Adresse</translation>
    </message>
    <message>
        <source>The host name or address of the proxy</source>
        <translation>Der Rechnername oder die Adresse des Proxys</translation>
    </message>
    <message>
        <source>Proxy port</source>
        <translation>Proxy-Port</translation>
    </message>
    <message>
        <source>The port number of the proxy</source>
        <translation>Die Portnummer des Proxys</translation>
    </message>
    <message>
        <source>Check and keep the settings</source>
        <translation>Die Einstellungen prüfen und speichern</translation>
    </message>
    <message>
        <source>Go back to the saved settings</source>
        <translation>Zu den gespeicherten Einstellungen zurückkehren</translation>
    </message>
    <message>
        <source>Open the help</source>
        <translation>Die Hilfe öffnen</translation>
    </message>
    <message>
        <source>Close the dialog</source>
        <translation>Den Dialog schließen</translation>
    </message>
    <message>
        <source>Pause, speed, font and colours of the ticker, watch and hide words</source>
        <translation>Anhalten, Tempo, Schrift und Farben der Laufschrift, Merk- und Ausblendwörter</translation>
    </message>
    <message>
        <source>Add feed...</source>
        <translation>Feed hinzufügen...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Import OPML...</source>
        <translation>OPML importieren...</translation>
    </message>
    <message>
        <source>Export OPML...</source>
        <translation>OPML exportieren...</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Bildschirm</translation>
    </message>
    <message>
        <source>Primary monitor</source>
        <translation>Hauptbildschirm</translation>
    </message>
    <message>
        <source>The feeds could not be saved.</source>
        <translation>Die Feeds konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Zarvane keeps at most %1 feeds of your own</source>
        <translation>Zarvane behält höchstens %1 eigene Feeds</translation>
    </message>
    <message>
        <source>This feed is in the list already as %1</source>
        <translation>Dieser Feed steht bereits als %1 in der Liste</translation>
    </message>
    <message>
        <source>Only feeds of your own can be removed</source>
        <translation>Nur eigene Feeds lassen sich entfernen</translation>
    </message>
    <message>
        <source>This feed is the news source in use: choose another source and save before you remove it</source>
        <translation>Dieser Feed ist die gewählte Nachrichtenquelle: Wählen Sie eine andere Quelle und speichern Sie, bevor Sie ihn entfernen</translation>
    </message>
    <message>
        <source>Remove the feed %1?</source>
        <translation>Den Feed %1 entfernen?</translation>
    </message>
    <message>
        <source>Export feeds</source>
        <translation>Feeds exportieren</translation>
    </message>
    <message>
        <source>Import feeds</source>
        <translation>Feeds importieren</translation>
    </message>
    <message>
        <source>OPML files (*.opml *.xml);;All files (*)</source>
        <translation>OPML-Dateien (*.opml *.xml);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>%1 feeds exported to %2</source>
        <translation>%1 Feeds nach %2 exportiert</translation>
    </message>
    <message>
        <source>Add an RSS or Atom feed of your own as a news source</source>
        <translation>Einen eigenen RSS- oder Atom-Feed als Nachrichtenquelle hinzufügen</translation>
    </message>
    <message>
        <source>Remove the chosen feed of your own</source>
        <translation>Den gewählten eigenen Feed entfernen</translation>
    </message>
    <message>
        <source>Add the feeds of an OPML file</source>
        <translation>Die Feeds einer OPML-Datei hinzufügen</translation>
    </message>
    <message>
        <source>Write your own feeds to an OPML file</source>
        <translation>Die eigenen Feeds in eine OPML-Datei schreiben</translation>
    </message>
    <message>
        <source>The monitor the ticker docks on</source>
        <translation>Der Bildschirm, an dem die Laufschrift andockt</translation>
    </message>
    <message>
        <source>%1 feeds of this file carry a user name and password in their address. Keep them with the feeds?</source>
        <translation>%1 Feeds dieser Datei tragen einen Benutzernamen und ein Passwort in ihrer Adresse. Mit den Feeds behalten?</translation>
    </message>
    <message>
        <source>Read this source&apos;s news too, after the chosen source&apos;s, in the order ticked</source>
        <translation>Auch die Nachrichten dieser Quelle lesen, nach denen der gewählten Quelle, in der Reihenfolge der Häkchen</translation>
    </message>
    <message>
        <source>Read %1 too</source>
        <translation>Auch %1 lesen</translation>
    </message>
    <message>
        <source>Show the source before each headline</source>
        <translation>Die Quelle vor jeder Schlagzeile zeigen</translation>
    </message>
    <message>
        <source>&amp;Label:</source>
        <translation>&amp;Kürzel:</translation>
    </message>
    <message>
        <source>C&amp;olour:</source>
        <translation>&amp;Farbe:</translation>
    </message>
    <message>
        <source>Sky blue</source>
        <translation>Himmelblau</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Magenta</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <source>Cyan</source>
        <translation>Cyan</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Grey</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>None of its own</source>
        <translation>Keine eigene</translation>
    </message>
    <message>
        <source>Each headline begins with its source&apos;s label</source>
        <translation>Jede Schlagzeile beginnt mit dem Kürzel ihrer Quelle</translation>
    </message>
    <message>
        <source>Source label</source>
        <translation>Kürzel der Quelle</translation>
    </message>
    <message>
        <source>The chosen source&apos;s label, up to 12 characters; empty for its id</source>
        <translation>Das Kürzel der gewählten Quelle, bis zu 12 Zeichen; leer für ihre Kennung</translation>
    </message>
    <message>
        <source>Source colour</source>
        <translation>Farbe der Quelle</translation>
    </message>
    <message>
        <source>The colour of the chosen source&apos;s label, or of its headlines when no label is shown</source>
        <translation>Die Farbe des Kürzels der gewählten Quelle, oder ihrer Schlagzeilen, wenn kein Kürzel gezeigt wird</translation>
    </message>
</context>
<context>
    <name>frmSplash</name>
    <message>
        <source>%1 logo</source>
        <translation>Logo von %1</translation>
    </message>
    <message>
        <source>Real time financial news</source>
        <translation>Finanznachrichten in Echtzeit</translation>
    </message>
    <message>
        <source>News on your desktop, as it happens</source>
        <translation>Nachrichten auf Ihrer Arbeitsfläche, sobald sie geschehen</translation>
    </message>
    <message>
        <source>About %1: its version, the platform and the maker. Any key or click closes it.</source>
        <translation>Über %1: Version, Plattform und Hersteller. Jede Taste und jeder Klick schließt das Fenster.</translation>
    </message>
    <message>
        <source>Version %1.%2.%3</source>
        <translation>Version %1.%2.%3</translation>
    </message>
</context>
<context>
    <name>frmSysTray</name>
    <message>
        <source>Click to Hide/Unhide)</source>
        <translation>Klicken zum Verbergen/Zeigen</translation>
    </message>
</context>
<context>
    <name>frmTicker</name>
    <message>
        <source>%1 news ticker</source>
        <translation>%1 Nachrichten-Laufschrift</translation>
    </message>
    <message>
        <source>Error dimensioning docked appbar.</source>
        <translation>Fehler beim Bemessen der angedockten Leiste.</translation>
    </message>
    <message>
        <source>Error unregistering docked appbar.</source>
        <translation>Fehler beim Abmelden der angedockten Leiste.</translation>
    </message>
</context>
<context>
    <name>modMain</name>
    <message>
        <source>Unexpected failure</source>
        <translation>Unerwarteter Fehler</translation>
    </message>
    <message>
        <source>%1 is already running</source>
        <translation>%1 läuft bereits</translation>
    </message>
    <message>
        <source>%1 cannot open its single-instance lock: %2</source>
        <translation>%1 kann seine Sperre gegen Mehrfachstart nicht öffnen: %2</translation>
    </message>
</context>
<context>
    <name>zarvane-server</name>
    <message>
        <source>requests</source>
        <translation>Anfragen</translation>
    </message>
    <message>
        <source>installations</source>
        <translation>Installationen</translation>
    </message>
    <message>
        <source>installations by version</source>
        <translation>Installationen nach Version</translation>
    </message>
    <message>
        <source>installations by distribution code</source>
        <translation>Installationen nach Vertriebscode</translation>
    </message>
    <message>
        <source>The Zarvane update server and demo newswire.</source>
        <translation>Der Update-Server von Zarvane und der Demo-Nachrichtendienst.</translation>
    </message>
    <message>
        <source>Address to listen on (127.0.0.1).</source>
        <translation>Adresse, auf der gelauscht wird (127.0.0.1).</translation>
    </message>
    <message>
        <source>Port to listen on; 0 picks a free one.</source>
        <translation>Port, auf dem gelauscht wird; 0 wählt einen freien.</translation>
    </message>
    <message>
        <source>Folder of source definitions (with --demo: the demo&apos;s own).</source>
        <translation>Ordner der Quellendefinitionen (mit --demo: die der Demo).</translation>
    </message>
    <message>
        <source>Also serve the demo newswire.</source>
        <translation>Auch den Demo-Nachrichtendienst anbieten.</translation>
    </message>
    <message>
        <source>Seconds between two demo headlines; 0 for none (10).</source>
        <translation>Sekunden zwischen zwei Demo-Schlagzeilen; 0 für keine (10).</translation>
    </message>
    <message>
        <source>Summarize the request log of --db and exit.</source>
        <translation>Das Anfrageprotokoll von --db zusammenfassen und beenden.</translation>
    </message>
    <message>
        <source>unexpected arguments: %1</source>
        <translation>unerwartete Argumente: %1</translation>
    </message>
    <message>
        <source>--port takes a number from 0 to 65535</source>
        <translation>--port nimmt eine Zahl von 0 bis 65535</translation>
    </message>
    <message>
        <source>--interval takes a number of seconds, 0 or more</source>
        <translation>--interval nimmt eine Zahl von Sekunden, 0 oder mehr</translation>
    </message>
    <message>
        <source>--definitions: %1 is not a folder</source>
        <translation>--definitions: %1 ist kein Ordner</translation>
    </message>
    <message>
        <source>give --definitions DIR, or --demo</source>
        <translation>geben Sie --definitions ORDNER oder --demo an</translation>
    </message>
    <message>
        <source>The request log: an SQLite file, or a PostgreSQL connection string postgresql://... (default: memory only).</source>
        <translation>Das Anfrageprotokoll: eine SQLite-Datei oder eine PostgreSQL-Verbindungsangabe postgresql://... (Standard: nur im Speicher).</translation>
    </message>
    <message>
        <source>The address of the proxy in front; only its X-Forwarded-For is read.</source>
        <translation>Die Adresse des vorgeschalteten Proxys; nur sein X-Forwarded-For wird gelesen.</translation>
    </message>
    <message>
        <source>--report needs --db FILE|URL</source>
        <translation>--report braucht --db DATEI|URL</translation>
    </message>
</context>
</TS>
