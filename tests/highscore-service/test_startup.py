"""When the service starts and when it refuses to: a well-formed secret, a usable database, a free port."""
import socket
import subprocess
import sys
import unittest

from servicetest import SECRET, SERVICE, ServiceProcess, ServiceTestCase, START_BUDGET_S


class Startup(ServiceTestCase):
    def run_service(self, secret, database=None, port="0"):
        env = ServiceProcess(self.database, secret=secret).environment()
        return subprocess.run(
            [sys.executable, str(SERVICE), "--port", port, "--db", str(database or self.database)],
            stdin=subprocess.DEVNULL, capture_output=True, text=True, env=env, timeout=START_BUDGET_S)

    def test_it_refuses_to_start_without_a_well_formed_secret(self):
        cases = [
            ("not set", None, "is not set"),
            ("empty", "", "is not set"),
            ("63 characters", SECRET[:63], "is not 64 hexadecimal characters (it has 63 characters)"),
            ("65 characters", SECRET + "A", "is not 64 hexadecimal characters (it has 65 characters)"),
            ("a letter beyond F", SECRET[:63] + "G", "is not 64 hexadecimal characters"),
            ("a blank at the end", SECRET[:63] + " ", "is not 64 hexadecimal characters"),
        ]
        for what, secret, reason in cases:
            with self.subTest(what):
                result = self.run_service(secret)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("not started: ZORVAT_HIGHSCORE_SECRET " + reason, result.stderr)
                self.assertNotIn("listening", result.stdout)
                if secret:
                    self.assertNotIn(secret.strip(), result.stderr + result.stdout)
        self.assertFalse(self.database.exists())

    def test_a_lower_case_secret_accepts_the_games_upper_case_posts(self):
        service = self.start_service(secret=SECRET.lower())
        service.secret = SECRET
        self.assertEqual(service.post_score("ZED", 5.0)[0], 200)

    def test_it_refuses_a_file_that_is_not_a_database(self):
        self.database.write_bytes(b"these are not the scores you are looking for" * 100)
        result = self.run_service(SECRET)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("not started: cannot use the database", result.stderr)
        self.assertEqual(self.database.read_bytes(), b"these are not the scores you are looking for" * 100)

    def test_it_refuses_a_port_in_use(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            result = self.run_service(SECRET, port=str(taken.getsockname()[1]))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("not started: cannot listen on 127.0.0.1 port", result.stderr)

    def test_the_schema_is_made_on_first_start(self):
        self.assertFalse(self.database.exists())
        service = self.start_service()
        self.assertEqual(service.stored_rows(), [])
        self.assertEqual(service.get_list(), (200, []))


if __name__ == "__main__":
    unittest.main()
