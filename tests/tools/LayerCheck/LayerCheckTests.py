#!/usr/bin/env python3
"""The layer check over a fixture tree configured by CMake, as the build writes its target list."""
import argparse
import os
import shutil
import subprocess
import sys
import unittest

ARGS = None


class LayerCheckTests(unittest.TestCase):
    def setUp(self):
        self.tree = os.path.join(ARGS.work_dir, self.id().rsplit('.', 1)[-1])
        shutil.rmtree(self.tree, ignore_errors=True)
        shutil.copytree(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fixture'), self.tree)

    def configure(self, *definitions):
        build = os.path.join(self.tree, 'build')
        subprocess.run([ARGS.cmake, '-S', self.tree, '-B', build, '-DHALVO_SOURCE_DIR=' + ARGS.source_dir]
                       + ['-D' + d for d in definitions], check=True, stdout=subprocess.DEVNULL)
        return os.path.join(build, 'halvo_layer_targets.txt')

    def run_check(self, targets, *extra):
        script = os.path.join(ARGS.source_dir, 'tools', 'LayerCheck', 'check_layers.py')
        result = subprocess.run([sys.executable, script, '--targets', targets, '--root', self.tree] + list(extra),
                                capture_output=True, text=True)
        return result.returncode, result.stdout

    def add_line(self, relative, line):
        path = os.path.join(self.tree, relative)
        with open(path, encoding='utf-8') as source:
            text = source.read()
        with open(path, 'w', encoding='utf-8') as source:
            source.write(line + '\n' + text)

    def test_layers_as_built_pass(self):
        code, output = self.run_check(self.configure())
        self.assertEqual(code, 0, output)

    def test_upward_include_fails_and_names_the_line(self):
        # Through a header of the low target as well as directly from its source.
        cases = [('Low/Low.cpp', 'Low/Low.cpp:1'), ('Low/LowTypes.h', 'Low/LowTypes.h:1')]
        for relative, where in cases:
            with self.subTest(relative=relative):
                self.setUp()
                targets = self.configure()
                self.add_line(relative, '#include "High/High.h"')
                code, output = self.run_check(targets)
                self.assertEqual(code, 1, output)
                self.assertIn(where + ': target fixture_low includes High/High.h of fixture_high', output)

    def test_program_including_what_it_does_not_link_fails(self):
        shutil.copy(os.path.join(self.tree, 'Program.cpp'), os.path.join(self.tree, 'Other.cpp'))
        # A library beside the program that links only the low layer but includes the high one.
        with open(os.path.join(self.tree, 'CMakeLists.txt'), 'a', encoding='utf-8') as lists:
            lists.write('add_library(fixture_side STATIC Other.cpp)\n'
                        'target_link_libraries(fixture_side PUBLIC fixture_low)\n'
                        'halvo_write_layer_targets(${CMAKE_BINARY_DIR}/halvo_layer_targets.txt)\n')
        targets = self.configure()
        code, output = self.run_check(targets)
        self.assertEqual(code, 1, output)
        self.assertIn('target fixture_side includes High/High.h of fixture_high', output)

    def test_link_circle_fails(self):
        code, output = self.run_check(self.configure('FIXTURE_LINK_CIRCLE=ON'))
        self.assertEqual(code, 1, output)
        self.assertIn('link circle: fixture_high -> fixture_low -> fixture_high', output)

    def test_known_upward_include_passes_until_it_is_gone(self):
        targets = self.configure()
        known = self.tree + '-known.txt'
        with open(known, 'w', encoding='utf-8') as listing:
            listing.write('# still to cut\nLow/Low.cpp -> High/High.h\n')
        self.add_line('Low/Low.cpp', '#include "High/High.h"')
        code, output = self.run_check(targets, '--known', known)
        self.assertEqual(code, 0, output)
        self.setUp()
        targets = self.configure()
        code, output = self.run_check(targets, '--known', known)
        self.assertEqual(code, 1, output)
        self.assertIn('no longer found (remove it from the list): Low/Low.cpp -> High/High.h', output)


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--source-dir', required=True)
    parser.add_argument('--cmake', required=True)
    parser.add_argument('--work-dir', required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
