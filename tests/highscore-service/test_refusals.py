"""Posts the service must refuse: each gets its status, stores nothing, and the service answers the
next request, also on the same connection."""
import json
import socket
import unittest

from servicetest import SECRET, VERSION, ServiceTestCase

VALID = {"version": VERSION, "name": "ZED", "score": 12.5, "secret": SECRET}


def changed(**fields):
    document = dict(VALID)
    for key, value in fields.items():
        if value is REMOVED:
            del document[key]
        else:
            document[key] = value
    return json.dumps(document).encode("utf-8")


REMOVED = object()
WRONG_SECRET = SECRET[:-1] + ("0" if SECRET[-1] != "0" else "1")

# (what, body, status)
REFUSED_POSTS = [
    ("a body over 4096 bytes", changed(name="ZED", padding="x" * 5000), 413),
    ("a body that is not JSON", b'{"version": "0.1.0Normal", "name": ', 400),
    ("a body that is not UTF-8", b'{"name": "\xff\xfe"}', 400),
    ("NaN, which JSON does not have", changed(score=0.0).replace(b"0.0", b"NaN"), 400),
    ("a JSON array", b"[]", 400),
    ("a JSON string", b'"insert"', 400),
    ("arrays nested 2000 deep", b"[" * 2000 + b"]" * 2000, 400),
    ("no version", changed(version=REMOVED), 400),
    ("no name", changed(name=REMOVED), 400),
    ("no score", changed(score=REMOVED), 400),
    ("a version that is a number", changed(version=10), 400),
    ("a name that is a list", changed(name=["ZED"]), 400),
    ("a name that is null", changed(name=None), 400),
    ("a score that is a text", changed(score="12.5"), 400),
    ("a score that is true", changed(score=True), 400),
    ("no secret", changed(secret=REMOVED), 403),
    ("a wrong secret", changed(secret=WRONG_SECRET), 403),
    ("the secret in lower case", changed(secret=SECRET.lower()), 403),
    ("the secret and one more character", changed(secret=SECRET + "0"), 403),
    ("an empty secret", changed(secret=""), 403),
    ("a secret that is a number", changed(secret=0), 403),
    ("a wrong secret and a bad name", changed(secret=WRONG_SECRET, name=""), 403),
    ("an empty name", changed(name=""), 400),
    ("a blank name", changed(name="   "), 400),
    ("a name of 26 characters", changed(name="A" * 26), 400),
    ("a name of 24 letters and one of two UTF-16 units", changed(name="A" * 24 + "\U0001F600"), 400),
    ("a name with a line feed", changed(name="ZE\nD"), 400),
    ("a name with a NUL", changed(name="ZE\u0000D"), 400),
    ("a name with DEL", changed(name="ZE\u007fD"), 400),
    ("a name with an escape", changed(name="\u001b[31mZED"), 400),
    ("a name with a line separator", changed(name="ZE\u2028D"), 400),
    ("a name with a lone surrogate", b'{"version": "0.1.0Normal", "name": "ZE\\ud800D", "score": 1, "secret": "'
     + SECRET.encode() + b'"}', 400),
    ("an empty version", changed(version=""), 400),
    ("a version of 65 characters", changed(version="V" * 65), 400),
    ("a version with a blank", changed(version="0.1.0 Normal"), 400),
    ("a version with a slash", changed(version="0.1.0/Normal"), 400),
    ("a version with a quote", changed(version="0.1.0Normal';DROP TABLE scores;--"), 400),
    ("a version with a non-ASCII letter", changed(version="0.1.0Norm\u00e4l"), 400),
    ("a negative score", changed(score=-0.01), 400),
    ("a score over 10^6", changed(score=1000000.01), 400),
    ("an integer score over 10^6", changed(score=1000001), 400),
    ("a score of 10^400 (infinite as a float)", changed(score=0.0).replace(b"0.0", b"1e400"), 400),
    ("an integer of 400 digits", changed(score=0).replace(b'"score": 0', b'"score": ' + b"9" * 400), 400),
    ("Infinity", changed(score=0.0).replace(b"0.0", b"Infinity"), 400),
]

# Posts at the edges of what is accepted: (what, document).
ACCEPTED_POSTS = [
    ("a name of 25 characters", {"name": "A" * 25}),
    ("a name of 23 letters and one of two UTF-16 units", {"name": "A" * 23 + "\U0001F600"}),
    ("a name that reads like SQL", {"name": "x');DROP TABLE scores;--"}),
    ("a version of 64 characters", {"version": "V" * 64}),
    ("a version of every allowed kind", {"version": "Az09._-"}),
    ("a score of 0", {"score": 0}),
    ("a score of 10^6", {"score": 1000000}),
    ("members the service does not know", {"comment": "hello"}),
]


class Refusals(ServiceTestCase):
    def test_every_bad_post_is_refused_stores_nothing_and_the_service_answers_on(self):
        service = self.start_service()
        self.assertEqual(service.post_score("ANN", 30.5), (200, b'{"stored": true}'))
        before = service.stored_rows()
        for what, body, status in REFUSED_POSTS:
            with self.subTest(what):
                answer_status, answer = service.post(body)
                self.assertEqual(answer_status, status, answer)
                self.assertIn(b'"error"', answer)
                self.assertEqual(service.stored_rows(), before)
                self.assertEqual(service.get_list(), (200, [{"name": "ANN", "score": "30.50"}]))
        self.assertTrue(service.running())

    def test_edge_posts_are_accepted_and_stored_as_sent(self):
        service = self.start_service()
        for what, fields in ACCEPTED_POSTS:
            with self.subTest(what):
                document = dict(VALID)
                document.update(fields)
                self.assertEqual(service.post(document)[0], 200)
                self.assertEqual(service.stored_rows()[-1],
                                 (document["version"], document["name"], float(document["score"])))
        self.assertIn({"name": "x');DROP TABLE scores;--", "score": "12.50"}, service.get_list()[1])

    def test_a_connection_carries_on_after_a_refused_post(self):
        service = self.start_service()
        connection = service.connection()
        self.addCleanup(connection.close)
        self.assertEqual(service.post(changed(name=""), connection)[0], 400)
        self.assertEqual(service.post(changed(secret=WRONG_SECRET), connection)[0], 403)
        self.assertEqual(service.post(changed(name="ZED"), connection)[0], 200)
        self.assertEqual(service.request("GET", "/zorvat/retrieve/" + VERSION, connection=connection),
                         (200, b'[{"name": "ZED", "score": "12.50"}]'))

    def test_a_declared_oversized_body_is_refused_before_it_is_sent(self):
        service = self.start_service()
        # Only the header goes out: the refusal must not wait for a megabyte that never comes.
        with socket.create_connection(("127.0.0.1", service.port), timeout=60) as raw:
            raw.sendall(b"POST /zorvat/insert HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                        b"Content-Length: 1000000\r\n\r\n")
            reply = b""
            while b"\r\n\r\n" not in reply:
                chunk = raw.recv(4096)
                if not chunk:
                    break
                reply += chunk
        self.assertTrue(reply.startswith(b"HTTP/1.1 413 "), reply)
        self.assertEqual(service.stored_rows(), [])
        self.assertEqual(service.post(changed())[0], 200)

    def test_requests_outside_the_two_routes_are_refused(self):
        service = self.start_service()
        cases = [
            ("GET", "/zorvat/insert", 405),
            ("POST", "/zorvat/retrieve/" + VERSION, 405),
            ("GET", "/zorvat/retrieve/", 400),
            ("GET", "/zorvat/retrieve/%FF", 400),
            ("GET", "/zorvat/retrieve/" + "V" * 65, 400),
            ("GET", "/zorvat/", 404),
            ("GET", "/other/retrieve/" + VERSION, 404),
            ("POST", "/zorvat/insertx", 404),
        ]
        for method, path, status in cases:
            with self.subTest(method + " " + path):
                body = changed() if method == "POST" else None
                self.assertEqual(service.request(method, path, body)[0], status)
        self.assertEqual(service.stored_rows(), [])

    def test_the_secret_is_never_logged(self):
        service = self.start_service()
        service.post(changed())
        service.post(changed(secret=WRONG_SECRET))
        service.post(changed(secret=SECRET + "0"))
        self.assertEqual(service.stop(), 0)
        output = service.stderr() + service.stdout_text
        self.assertIn("refused POST /zorvat/insert: 403", output)
        for text in (SECRET, SECRET.lower(), WRONG_SECRET, SECRET[:16]):
            self.assertNotIn(text, output)


if __name__ == "__main__":
    unittest.main()
