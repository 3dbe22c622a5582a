"""What a screen reader meets of the program's windows, through the
accessibility bus alone: every control has a name, every drop-down reads its
chosen entry and every edit its text, and a result line or the finder's status
tells the bus when it changes.

Run by run_atspi.sh with the program, the log it opens and a folder of the
run's own, which the program is started in."""

import atexit
import os
import shutil
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

PROGRAM, LOG, WORK = sys.argv[1:4]
# Generous: a loaded CI machine may be slow; nothing waits this long unless it fails.
TIMEOUT = 30.0

failures = []
events = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, condition, timeout=TIMEOUT):
    """Waits until condition() is true, handling the bus's messages meanwhile."""
    end = time.monotonic() + timeout
    while True:
        pump()
        try:
            value = condition()
        except Exception:  # an object gone or not there yet
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise TimeoutError("waited in vain for " + what)
        time.sleep(0.02)


def on_event(event):
    # Kept as it came: asking the program more from inside the handler would
    # wait on the bus the event is still being delivered from.
    events.append((event.type, event.source.path if event.source else None, event.any_data))


for kind in ("object:text-changed", "object:property-change:accessible-name", "object:selection-changed"):
    pyatspi.Registry.registerEventListener(on_event, kind)

# Started in a folder of its own, which its notes would be kept in, on a
# copy of the log that the check writes to as the game does while it is
# followed, in a folder named after its player as the game's are.
START = os.path.join(WORK, "start")
os.makedirs(START, exist_ok=True)
FOLLOWED = os.path.join(WORK, "Petrovich", "Fishlog.txt")
os.makedirs(os.path.dirname(FOLLOWED), exist_ok=True)
shutil.copyfile(LOG, FOLLOWED)
with open(os.path.join(WORK, "program.log"), "wb") as program_log:
    program = subprocess.Popen([PROGRAM, FOLLOWED], cwd=START, stdout=program_log, stderr=subprocess.STDOUT,
                               env=dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                        QT_ACCESSIBILITY="1"))
PID = program.pid


@atexit.register
def stop_program():
    if program.poll() is None:
        program.terminate()
    program.wait()


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == PID and app.childCount > 0:
            return app
    return None


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def walk(node):
    yield node
    # A list's rows are its entries, named by them; the list is the control.
    if node.getRoleName() in ("list", "table", "tree", "list box", "tree table"):
        return
    for child in children(node):
        yield from walk(child)


def find(root, role, name=None):
    for node in walk(root):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    return None


def find_all(root, role):
    return [node for node in walk(root) if node.getRoleName() == role]


def text_of(node):
    return node.queryText().getText(0, -1)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


# Objects that hold controls but are none themselves: the window's client
# area and its scrolled parts. A label with no text shows nothing to read.
UNNAMED_ROLES = {"filler", "panel", "scroll pane", "viewport"}


def check_names(window, where):
    for node in walk(window):
        role = node.getRoleName()
        if role in UNNAMED_ROLES or role == "scroll bar":
            continue
        if role == "label" and not showing(node):
            continue
        if role == "label" and "Text" in node.get_interfaces() and text_of(node) == "":
            continue
        if not node.name.strip():
            fail(f"{where}: a {role} has no name")


def press(node):
    """Presses a button or a menu item through its action. The reply waits for
    whatever the press starts, a modal window too, so the call is not waited for."""
    action = node.queryAction()
    index = next(i for i in range(action.nActions) if action.getName(i) in ("press", "Press", "click"))
    bus.call(node.app.bus_name, node.path, "org.a11y.atspi.Action", "DoAction",
             GLib.Variant("(i)", (index,)), GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE,
             int(TIMEOUT * 1000 * 10), None, None)


def choose(combo, row):
    """Chooses an entry of a drop-down by selecting it in the list it drops down."""
    entries = next(c for c in children(combo) if c.getRoleName() in ("list", "table", "list box"))
    entry = entries.queryTable().getAccessibleAt(row, 0).name
    entries.queryTable().addRowSelection(row)
    return entry


def events_since(mark, path, type_prefix):
    return [e for e in events[mark:] if e[1] == path and e[0].startswith(type_prefix)]


def check_chooser(combo, row, where):
    caption = combo.name
    mark = len(events)
    entry = choose(combo, row)
    try:
        wait_for(f"{where}: «{caption}» to read «{entry}»",
                 lambda: "Text" in combo.get_interfaces() and text_of(combo) == entry)
    except TimeoutError as error:
        fail(str(error))
        return entry
    if combo.name != caption:
        fail(f"{where}: the drop-down «{caption}» is called «{combo.name}» once «{entry}» is chosen")
    try:
        wait_for(f"{where}: «{caption}» to tell the bus of its new entry",
                 lambda: events_since(mark, combo.path, "object:text-changed:insert"))
    except TimeoutError as error:
        fail(str(error))
    return entry


def top_window(app, name):
    return next((w for w in children(app) if w.name == name and showing(w)), None)


def close_window(app, window, button_name):
    press(find(window, "push button", button_name))
    wait_for(f"«{window.name}» to close", lambda: top_window(app, window.name) is None)


# ---- The main window -------------------------------------------------------

address = Gio.bus_get_sync(Gio.BusType.SESSION, None).call_sync(
    "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, GLib.VariantType("(s)"),
    Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
bus = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None, None)

app = wait_for("the program on the accessibility bus", application)
main = wait_for("the main window", lambda: next(w for w in children(app) if w.getRoleName() == "frame"))
# The sample log is loaded once the actions that need a log are offered.
bait_button = wait_for("the sample log to load",
                       lambda: (b := find(main, "push button", "Рыба на наживку"))
                       and b.getState().contains(pyatspi.STATE_ENABLED) and b)
check_names(main, "main window")

criteria = {name: find(main, "combo box", name) for name in ("Вид рыбы", "Наживка", "База", "Локация")}
for name, combo in criteria.items():
    if combo is None:
        fail(f"main window: no drop-down «{name}»")
for name, combo in criteria.items():
    if combo is not None:
        check_chooser(combo, 2, "main window")

edit = find(main, "text", "Вес от")
if edit is None or text_of(edit) != "0":
    fail("main window: the edit «Вес от» does not read 0")

# «Очистить статистику» leaves every criterion unchosen, which each reads.
press(find(main, "push button", "Очистить статистику"))
for name, combo in criteria.items():
    if combo is not None:
        try:
            wait_for(f"main window: «{name}» to read nothing once cleared", lambda: text_of(combo) == "")
        except TimeoutError as error:
            fail(str(error))

# A species of the sample log, queried alone, gives both result lines.
first_catch = find(main, "list", "Название рыбы").getChildAtIndex(0).name
combo = criteria["Вид рыбы"]
entries = next(children(combo))
row = next(i for i in range(entries.queryTable().nRows) if entries.queryTable().getAccessibleAt(i, 0).name == first_catch)
check_chooser(combo, row, "main window")
mark = len(events)
press(find(main, "push button", "Вывести статистику"))
try:
    count_line = wait_for("main window: the count line to be announced", lambda: next(
        e for e in events[mark:] if e[0].startswith("object:text-changed:insert") and "с заданными параметрами" in str(e[2])))
    weight_line = wait_for("main window: the heaviest-catch line to be announced", lambda: next(
        e for e in events[mark:] if e[0].startswith("object:text-changed:insert") and "по заданным параметрам" in str(e[2])))
    for event in (count_line, weight_line):
        label = next((l for l in find_all(main, "label") if l.path == event[1]), None)
        if label is None or label.name != text_of(label) or str(event[2]) not in label.name:
            fail("main window: a result line does not read what it announced")
    wait_for("main window: the count line's new name to be told", lambda: any(
        e[0].startswith("object:property-change:accessible-name") and e[1] == count_line[1] for e in events[mark:]))
except TimeoutError as error:
    fail(str(error))
check_names(main, "main window after a query")

# ---- The catch-by-bait window ------------------------------------------------

press(bait_button)
graph = wait_for("the catch-by-bait window", lambda: top_window(app, "Улов рыбы  на разные наживки"))
check_names(graph, "catch-by-bait window")
fish = find(graph, "combo box", "Выбрать рыбу")
if fish is None or find(graph, "combo box", "Выбрать наживку") is None:
    fail("catch-by-bait window: a drop-down is missing or misnamed")
else:
    check_chooser(fish, row, "catch-by-bait window")
    press(find(graph, "push button", "Вывести статистику"))
    tally = find(graph, "list", "Количество выловленной рыбы")
    try:
        wait_for("catch-by-bait window: the tally by bait", lambda: tally.childCount > 0)
    except TimeoutError as error:
        fail(str(error))
close_window(app, graph, "Выход")

# ---- The file finder ---------------------------------------------------------


def menu_item(name):
    return next(node for node in walk(find(main, "menu bar")) if node.getRoleName() == "menu item"
                and node.name.replace("&", "") == name)


press(menu_item("Найти файл"))
finder = wait_for("the file finder", lambda: top_window(app, "Поиск файла"))
check_names(finder, "file finder")
folder = find(finder, "text", "Путь для поиска")
name_edit = find(finder, "text", "Имя файла")
if name_edit is None or text_of(name_edit) != "Fishlog.txt":
    fail("file finder: the name edit does not read Fishlog.txt")
empty = os.path.join(START, "empty") + os.sep
os.makedirs(empty, exist_ok=True)
folder.queryEditableText().setTextContents(empty)
wait_for("the folder edit to read the folder", lambda: text_of(folder) == empty)
mark = len(events)
press(find(finder, "push button", "Искать"))


def status_after_search():
    """The status line once the search has ended, with the text it announced last."""
    for kind, path, inserted in reversed(events[mark:]):
        if not kind.startswith("object:text-changed:insert") or "Идет поиск" in str(inserted):
            continue
        line = next((l for l in find_all(finder, "label") if l.path == path), None)
        if line is not None and text_of(line) == str(inserted):
            return line
    return None


try:
    status = wait_for("file finder: the status after the search to be announced", status_after_search)
    if not status.name.strip() or status.name != text_of(status):
        fail("file finder: the status line's name is not its text")
except TimeoutError as error:
    fail(str(error))
close_window(app, finder, "Выход")

# ---- The help window ---------------------------------------------------------

press(menu_item("Описание"))
helpWindow = wait_for("the help window", lambda: top_window(app, "Помощь"))
check_names(helpWindow, "help window")
memo = next((n for n in walk(helpWindow) if n.getRoleName() == "text"), None)
if memo is None or "Klevora" not in text_of(memo):
    fail("help window: the help text is not read")
close_window(app, helpWindow, "OK")

# ---- The charts window --------------------------------------------------------

press(menu_item("Графики улова"))
charts = wait_for("the charts window", lambda: next(w for w in children(app) if showing(w) and w != main
                                                    and find(w, "combo box", "Что считать")))
check_names(charts, "charts window")
check_chooser(find(charts, "combo box", "Что считать"), 1, "charts window")
close_window(app, charts, "Выход")

# ---- The windows with nothing more to read than their names ------------------

for opener, title, closer in ((lambda: press(find(main, "push button", "Заметки по рыбам")), "Заметки по ловле рыб", "Выход"),
                              (lambda: press(menu_item("Итоги по дням и видам")), None, "Выход"),
                              (lambda: press(menu_item("О программе")), "О программе", "OK")):
    opener()
    window = wait_for(f"the window «{title or closer}»", lambda: next(
        w for w in children(app) if showing(w) and w != main and (title is None or w.name == title)))
    check_names(window, f"window «{window.name}»")
    close_window(app, window, closer)

# ---- Following the log ---------------------------------------------------------

# A catch one gram heavier than its species' record, appended while the log
# is followed, is told in the status line, which the bus hears change.


def record_of(species):
    heaviest = 0
    with open(FOLLOWED, encoding="utf-8") as log:
        for catch in log:
            fields = catch.rstrip("\r\n").split(":")
            if len(fields) == 8 and fields[0] == species and int(fields[1]) > heaviest:
                heaviest = int(fields[1])
    return heaviest


mark = len(events)
press(menu_item("Следить за журналом"))
try:
    wait_for("main window: the session line to be announced as following begins", lambda: next(
        e for e in events[mark:] if e[0].startswith("object:text-changed:insert")
        and str(e[2]).startswith("С начала слежения поймано: 0")))
    record = record_of(first_catch) + 1
    mark = len(events)
    with open(FOLLOWED, "a", encoding="utf-8", newline="") as log:
        log.write(f"{first_catch}:{record}:Живец:Озеро:Берег:01.05.2024:07-15:3\r\n")
    told = f"Новый рекорд: {first_catch} — {record} гр"
    event = wait_for("main window: the new record to be announced", lambda: next(
        e for e in events[mark:] if e[0].startswith("object:text-changed:insert") and str(e[2]).startswith(told)))
    line = next((l for l in find_all(main, "label") if l.path == event[1]), None)
    if line is None or not text_of(line).startswith(told) or line.name != text_of(line):
        fail("main window: the session line does not read the record it announced")
except TimeoutError as error:
    fail(str(error))
check_names(main, "main window while following")

# «Выход» ends the program as a player ends it, and whatever it left behind
# unfreed is told by its exit status in a sanitizer build.
press(menu_item("Выход"))
try:
    status = program.wait(timeout=TIMEOUT)
    if status != 0:
        fail(f"the program ended with status {status}")
except subprocess.TimeoutExpired:
    fail("the program did not end on «Выход»")

if failures:
    print(f"{len(failures)} failures", file=sys.stderr)
    sys.exit(1)
print("every control named, every chosen entry, edit, result and session line read and announced")
