"""scripts/translations against a small tree of its own: real lupdate runs, the check fails for
each kind of fault a translation can have, and update keeps what was translated by hand.

Run by CTest with the lupdate program as the first argument (LUPDATE in the environment works
too)."""
import contextlib
import importlib.machinery
import importlib.util
import io
import json
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "translations")
LUPDATE = os.environ.get("LUPDATE", "lupdate")


def load_script():
    """The script as a module, to run its commands in this process: an interpreter started for
    each of some fifty commands was a third of this test's time on a busy machine."""
    loader = importlib.machinery.SourceFileLoader("translations_script", SCRIPT)
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    # No compiled copy beside the script in the source tree.
    saved = sys.dont_write_bytecode
    sys.dont_write_bytecode = True
    try:
        loader.exec_module(module)
    finally:
        sys.dont_write_bytecode = saved
    return module


def run_in_process(arguments):
    """Exit status and output of the script's command line `arguments`, run as `python3 SCRIPT
    ...` would: its main() with those arguments, a sys.exit() with a text printed to standard error
    and counted as status 1, as the interpreter does. A module of its own for each run, so that
    no setting of one run (the tree's root) carries over to the next."""
    script = load_script()
    output = io.StringIO()
    saved_argv = sys.argv
    sys.argv = [SCRIPT, *arguments]
    try:
        with contextlib.redirect_stdout(output), contextlib.redirect_stderr(output):
            try:
                code = script.main()
            except SystemExit as ended:
                code = ended.code
                if isinstance(code, str):
                    print(code, file=sys.stderr)
                    code = 1
    finally:
        sys.argv = saved_argv
    return code or 0, output.getvalue()

APP_SOURCE = textwrap.dedent("""\
    #include <QtCore/QObject>
    class panel : public QObject {
        Q_OBJECT
        void build();
    };
    void panel::build()
    {
        tr("Single Shot");
        tr("&Delete");
        tr("Waiting for %1...").arg(1);
        tr("%n picture(s) moved.", nullptr, 2);
        tr(" (e.g. open the doors)");
    }
    """)
TOOLKIT_SOURCE = textwrap.dedent("""\
    #include <QtCore/QObject>
    void ready() { QObject::tr("Ready"); }
    """)
TABLE = {
    "Single Shot": {"de": "Einzelaufnahme", "fr": "Prise de vue simple"},
    "&Delete": {"de": "&Löschen", "fr": "&Supprimer"},
    "Waiting for %1...": {"de": "Warten auf %1...", "fr": "En attente de %1..."},
    "%n picture(s) moved.": {"de": ["%n Bild verschoben.", "%n Bilder verschoben."],
                             "fr": ["%n photo déplacée.", "%n photos déplacées."],
                             "en": ["%n picture moved.", "%n pictures moved."]},
    " (e.g. open the doors)": {"de": " (z. B. Türen öffnen)", "fr": " (par ex. ouvrir les portières)"},
    "Ready": {"de": "Bereit", "fr": "Prêt",
              "contexts": {"QObject": {"fr": "Prêt à photographier"}}},
}
GLOSSARY = {"terms": [{"term": "shot", "en": "\\bshots?\\b",
                       "de": {"word": "Aufnahme", "forms": ["aufnahme"]},
                       "fr": {"word": "prise de vue", "forms": ["prise de vue"]}}]}


def empty_ts(language):
    return ('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n'
            f'<TS version="2.1" language="{language}"></TS>\n')


class translations_script(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.root = self.scratch.name
        self.write("app/panel.cpp", APP_SOURCE)
        self.write("ov_toolkit/ready.cpp", TOOLKIT_SOURCE)
        for name, language in (("de", "de_DE"), ("fr", "fr_FR"), ("toolkit_de", "de_DE"),
                               ("toolkit_fr", "fr_FR")):
            self.write(f"resources/translations/{name}.ts", empty_ts(language))
        self.write_table(TABLE)
        self.write("scripts/translation-glossary.json", json.dumps(GLOSSARY))

    def tearDown(self):
        self.scratch.cleanup()

    def write(self, name, text):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def read(self, name):
        with open(os.path.join(self.root, name), encoding="utf-8") as f:
            return f.read()

    def write_table(self, table):
        self.write("scripts/translations.json", json.dumps(table, ensure_ascii=False))

    def table(self):
        return json.loads(self.read("scripts/translations.json"))

    def run_script(self, *args):
        return run_in_process([*args, "--root", self.root, "--lupdate", LUPDATE])

    # The script's command line itself, in an interpreter of its own, as the developers run it.
    def run_script_process(self, *args):
        result = subprocess.run([sys.executable, SCRIPT, *args, "--root", self.root,
                                 "--lupdate", LUPDATE], capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr

    def test_a_complete_tree_passes(self):
        code, output = self.run_script_process("update")
        self.assertEqual(code, 0, output)
        self.assertIn("de.ts: 0 text(s) without translation", output)
        code, output = self.run_script_process("check")
        self.assertEqual(code, 0, output)
        # German and French for all six texts, English for the one with plural forms.
        self.assertIn("13 translations checked, 0 problem(s)", output)
        de = self.read("resources/translations/de.ts")
        self.assertIn("<numerusform>%n Bilder verschoben.</numerusform>", de)
        en = self.read("resources/translations/en.ts")
        self.assertIn('language="en"', en)
        self.assertIn("<numerusform>%n picture moved.</numerusform>", en)
        self.assertNotIn("Single Shot", en)
        self.assertIn("<translation>&amp;Löschen</translation>", de)
        # The context's own word wins over the text's general one.
        self.assertIn("<translation>Prêt à photographier</translation>",
                      self.read("resources/translations/toolkit_fr.ts"))
        # A second run changes nothing.
        before = self.read("resources/translations/fr.ts")
        self.run_script("update")
        self.assertEqual(self.read("resources/translations/fr.ts"), before)

    def test_a_new_text_fails_until_translated(self):
        self.run_script("update")
        self.write("app/panel.cpp", APP_SOURCE.replace(
            'tr("Single Shot");', 'tr("Single Shot");\n    tr("Double Shot");'))
        code, output = self.run_script("check")
        self.assertEqual(code, 1, output)
        self.assertIn("[panel] 'Double Shot': not in the .ts file", output)
        self.assertIn("[panel] 'Double Shot': no translation", output)
        # Nothing was written by the check.
        self.assertNotIn("Double Shot", self.read("resources/translations/de.ts"))

        todo = os.path.join(self.root, "todo.json")
        code, output = self.run_script("update", "--todo", todo)
        self.assertIn("'Double Shot'", output)
        with open(todo, encoding="utf-8") as f:
            entry = json.load(f)["Double Shot"]
        self.assertEqual(entry["de"], "")
        self.assertEqual(entry["_glossary"], {"shot": "de: Aufnahme / fr: prise de vue"})
        self.assertEqual(self.run_script("check")[0], 1)

        table = self.table()
        table["Double Shot"] = {"de": "Doppelaufnahme", "fr": "Prise de vue double"}
        self.write_table(table)
        self.run_script("update")
        code, output = self.run_script("check")
        self.assertEqual(code, 0, output)

    def test_faults_of_a_translation(self):
        faults = [
            ("Waiting for %1...", "de", "Warten...", "place markers [] instead of ['%1']"),
            ("&Delete", "fr", "Supprimer", "0 accelerator(s) instead of 1"),
            (" (e.g. open the doors)", "de", "(z. B. Türen öffnen)", "leading or trailing blanks"),
            ("Single Shot", "fr", "Cliché simple",
             'glossary: "shot" is "prise de vue" in \'Cliché simple\''),
            ("%n picture(s) moved.", "de", ["Ein Bild verschoben.", "%n Bilder verschoben."],
             "place markers [] instead of ['%n'] in 'Ein Bild verschoben.'"),
            ("%n picture(s) moved.", "fr", ["%n photos déplacées."],
             "differs from scripts/translations.json"),
            ("%n picture(s) moved.", "en", ["One picture moved.", "%n pictures moved."],
             "place markers [] instead of ['%n'] in 'One picture moved.'"),
            ("Waiting for %1...", "de", 'Warten auf "%1"...', "straight quotes instead of „…“"),
            ("Waiting for %1...", "de", "Warten auf '%1'...", "straight quotes instead of „…“"),
            ("Waiting for %1...", "de", "Warten auf „%1...", "unpaired „…“"),
            ("Waiting for %1...", "fr", 'En attente de "%1"...', "quotes other than « … »"),
            ("Waiting for %1...", "fr", "En attente de %1 ?",
             "no non-breaking space before '?'"),
            ("Waiting for %1...", "fr", "En attente : %1...",
             "no non-breaking space before ':'"),
            ("Waiting for %1...", "fr", "En attente\u00a0:%1 à 5 %...",
             "no non-breaking space before '%'"),
            ("Waiting for %1...", "fr", "En attente de «\u00a0%1 »...",
             "no non-breaking space before '»'"),
        ]
        for source, language, wrong, expected in faults:
            with self.subTest(source=source, language=language):
                table = json.loads(json.dumps(TABLE))
                table[source][language] = wrong
                self.write_table(table)
                code, output = self.run_script("update")
                if isinstance(wrong, list) and len(wrong) != 2:
                    self.assertIn("the table needs 2 plural forms for fr", output)
                code, output = self.run_script("check")
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)
                self.assertIn("1 problem(s)", output)

    def test_french_spaces_and_quotes_pass(self):
        table = json.loads(json.dumps(TABLE))
        table["Waiting for %1..."]["fr"] = ("En attente\u00a0: «\u00a0%1\u00a0» à 5\u00a0%\u00a0?"
                                            " Voir https://exemple.fr (*.brush);;")
        table["Waiting for %1..."]["de"] = "Warten auf „%1“ – geht's?"
        self.write_table(table)
        self.run_script("update")
        code, output = self.run_script("check")
        self.assertEqual(code, 0, output)

    def test_english_plural_forms_are_required(self):
        table = json.loads(json.dumps(TABLE))
        del table["%n picture(s) moved."]["en"]
        self.write_table(table)
        todo = os.path.join(self.root, "todo.json")
        code, output = self.run_script("update", "--todo", todo)
        self.assertIn("en.ts: 1 text(s) without translation", output)
        with open(todo, encoding="utf-8") as f:
            # Only what is missing: the German and French forms are there.
            self.assertEqual(json.load(f)["%n picture(s) moved."], {"en": ["", ""]})
        code, output = self.run_script("check")
        self.assertEqual(code, 1, output)
        self.assertIn("en.ts: [panel] '%n picture(s) moved.': no translation", output)

    def test_a_place_marker_right_before_the_count_fails(self):
        # Once the count is filled in, "(%1%n layers)" reads "(%12 layers)" for .arg().
        self.write("app/layers.cpp", textwrap.dedent("""\
            #include <QtCore/QObject>
            void layers() { QObject::tr("(%1%n layers)", nullptr, 2).arg(", "); }
            """))
        table = json.loads(json.dumps(TABLE))
        table["(%1%n layers)"] = {"de": ["(%1%n Ebene)", "(%1%n Ebenen)"],
                                  "fr": ["(%1%n niveau)", "(%1%n niveaux)"],
                                  "en": ["(%1%n layer)", "(%1%n layers)"]}
        self.write_table(table)
        self.run_script("update")
        code, output = self.run_script("check")
        self.assertEqual(code, 1, output)
        self.assertIn("[QObject] '(%1%n layers)': a place marker right before %n", output)

    def test_a_log_line_marked_for_translation_fails(self):
        self.write("app/log.cpp", textwrap.dedent("""\
            #include <QtCore/QObject>
            #include <iostream>
            void log_it(QObject* o)
            {
                qInfo("%s", "plain"); // tr("in a comment")
                std::cout << "plain; (" << std::endl;
                qWarning("lost: %s",
                    qUtf8Printable(QObject::tr("Connection lost")));
            }
            """))
        table = json.loads(json.dumps(TABLE))
        table["Connection lost"] = {"de": "Verbindung verloren", "fr": "Connexion perdue"}
        self.write_table(table)
        self.run_script("update")
        code, output = self.run_script("check")
        self.assertEqual(code, 1, output)
        self.assertIn("app/log.cpp:7: a log line marked for translation", output)
        self.assertIn("1 problem(s)", output)

    def test_hand_translations_are_kept_and_drift_is_reported(self):
        table = json.loads(json.dumps(TABLE))
        del table["Ready"]
        self.write_table(table)
        self.run_script("update")
        self.assertEqual(self.run_script("check")[0], 1)
        # A translation made by hand in the .ts file ...
        path = "resources/translations/toolkit_de.ts"
        self.write(path, self.read(path).replace(
            '<translation type="unfinished" />', "<translation>Bereit</translation>"))
        # ... is taken into the table by the next update.
        code, output = self.run_script("update")
        self.assertIn("taken into", output)
        self.assertEqual(self.table()["Ready"], {"de": "Bereit"})

        # A .ts file that differs from the table fails the check, and update brings the
        # table's word back.
        self.write_table(TABLE)
        self.run_script("update")
        self.write(path, self.read(path).replace("Bereit", "Fertig"))
        code, output = self.run_script("check")
        self.assertIn("[QObject] 'Ready': differs from scripts/translations.json", output)
        code, output = self.run_script("update")
        self.assertIn("the table's translation replaces 'Fertig'", output)
        self.assertEqual(self.run_script("check")[0], 0)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        LUPDATE = sys.argv.pop(1)
    unittest.main()
