#!/usr/bin/env python3
"""scripts/check-layers on small planted trees: each include form, each rule, and a tree that keeps them."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "scripts", "check-layers")


def run(files):
    with tempfile.TemporaryDirectory() as sources:
        for relative, text in files.items():
            path = os.path.join(sources, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, CHECK, sources], capture_output=True, text=True)
        return done.returncode, done.stderr


BASE = {
    "Views/Main/MainWindow.h": "#pragma once\n",
    "Services/Rules.h": "#pragma once\n",
    "Services/Service.h": "#pragma once\n",
    "Services/DNSServiceValidation.h": "#pragma once\n",
    "Store/Store.h": '#include "Services/Service.h"\n',
}


class CheckLayers(unittest.TestCase):
    def test_each_fault_fails_in_either_include_form(self):
        cases = [
            ("quoted upward", "Services/Bad.cpp", '#include "Views/Main/MainWindow.h"\n', "higher layer"),
            ("angle upward", "Services/Bad.cpp", "#include <Views/Main/MainWindow.h>\n", "higher layer"),
            ("angle upward, spaced", "Services/Bad.cpp", "#  include<Views/Main/MainWindow.h>\n", "higher layer"),
            ("view reaches a service", "Views/DNS/View.cpp", '#include "Services/Service.h"\n', "service header"),
            ("view reaches a service, angle", "Views/DNS/View.cpp", "#include <Services/Service.h>\n",
             "service header"),
        ]
        for name, path, text, reason in cases:
            with self.subTest(name):
                code, err = run({**BASE, path: text})
                self.assertEqual(code, 1, err)
                self.assertIn(path, err)
                self.assertIn(reason, err)

    def test_a_tree_that_keeps_the_layers_passes(self):
        code, err = run({
            **BASE,
            "Views/DNS/View.cpp": '#include "Store/Store.h"\n#include <Services/DNSServiceValidation.h>\n'
                                  "#include <QWidget>\n#include <vector>\n",
            "Store/Store.cpp": "#include <Services/Service.h>\n",
        })
        self.assertEqual(code, 0, err)

    def test_a_circle_between_folders_of_one_rank_fails(self):
        code, err = run({"Models/A.h": '#include "Theme/B.h"\n', "Theme/B.h": '#include "Models/A.h"\n'})
        self.assertEqual(code, 1)
        self.assertIn("circle", err)


if __name__ == "__main__":
    unittest.main()
