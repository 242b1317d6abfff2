"""What the service keeps: every accepted post, also when many come at once; the best ten of a
version id, shortest time first, each time as the text the game reads; the scores after a restart."""
import random
import threading
import unittest

from servicetest import VERSION, ServiceTestCase


class Storage(ServiceTestCase):
    def test_a_hundred_concurrent_posts_are_all_kept(self):
        service = self.start_service()
        count = 100
        # Names P000..P099 with times 100.25 s down to 1.25 s: the best ten are P090..P099.
        posts = [("P%03d" % i, 100.25 - i) for i in range(count)]
        statuses = [None] * count
        ready = threading.Barrier(count)

        def post(index):
            ready.wait()
            statuses[index] = service.post_score(*posts[index])[0]

        threads = [threading.Thread(target=post, args=(i,)) for i in range(count)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(statuses, [200] * count)
        rows = service.stored_rows()
        self.assertEqual(len(rows), count)
        self.assertEqual(sorted((name, score) for _, name, score in rows), sorted(posts))
        status, best = service.get_list()
        self.assertEqual(status, 200)
        self.assertEqual(best, [{"name": "P%03d" % i, "score": "%.2f" % (100.25 - i)} for i in range(99, 89, -1)])

    def test_the_list_is_the_best_ten_of_the_version_shortest_first(self):
        service = self.start_service()
        # Twelve times of this version in a shuffled order, one of another version and one of the
        # next difficulty: the list holds the ten shortest of this version only.
        times = [("T%02d" % i, t) for i, t in enumerate([
            63.5, 12.5, 7.0, 20.25, 0.5, 99.75, 45.125, 30.0, 1000000.0, 8.5, 3.1415927, 250.0])]
        random.Random(38).shuffle(times)
        for name, score in times:
            self.assertEqual(service.post_score(name, score)[0], 200)
        self.assertEqual(service.post_score("FAST", 0.25, version="0.2.0Normal")[0], 200)
        self.assertEqual(service.post_score("HARD", 0.75, version=VERSION.replace("Normal", "Hard"))[0], 200)

        status, best = service.get_list()
        self.assertEqual(status, 200)
        expected_order = [0.5, 3.1415927, 7.0, 8.5, 12.5, 20.25, 30.0, 45.125, 63.5, 99.75]
        by_time = {score: name for name, score in times}
        self.assertEqual([entry["name"] for entry in best], [by_time[t] for t in expected_order])
        # The times with two decimals, as the game shows them: 45.125 lies exactly halfway and
        # rounds to the even hundredth, as C's "%.2f" does.
        self.assertEqual([entry["score"] for entry in best],
                         ["0.50", "3.14", "7.00", "8.50", "12.50", "20.25", "30.00", "45.12", "63.50", "99.75"])

        self.assertEqual(service.get_list("0.2.0Normal"), (200, [{"name": "FAST", "score": "0.25"}]))
        self.assertEqual(service.get_list("0.0.0Unknown"), (200, []))

    def test_equal_times_rank_in_the_order_they_were_posted(self):
        service = self.start_service()
        for name in ("FIRST", "SECOND", "THIRD"):
            self.assertEqual(service.post_score(name, 10.0)[0], 200)
        self.assertEqual(service.post_score("BEST", 9.99)[0], 200)
        self.assertEqual([entry["name"] for entry in service.get_list()[1]], ["BEST", "FIRST", "SECOND", "THIRD"])

    def test_names_come_back_as_they_were_posted(self):
        service = self.start_service()
        names = ["Zo\u00eb", "\u30BE\u30EB\u30D0\u30C8", "A\U0001F600", 'quote " and \\ backslash']
        for index, name in enumerate(names):
            self.assertEqual(service.post_score(name, 1.0 + index)[0], 200)
        self.assertEqual([entry["name"] for entry in service.get_list()[1]], names)

    def test_a_restart_keeps_the_scores(self):
        service = self.start_service()
        for name, score in (("ANN", 12.5), ("BOB", 20.25), ("CY", 7.0)):
            self.assertEqual(service.post_score(name, score)[0], 200)
        before = service.get_list()
        self.assertEqual(before[0], 200)
        self.assertEqual(service.stop(), 0)
        self.assertIn("highscore-service: stopped", service.stdout_text)

        again = self.start_service()
        self.assertEqual(again.get_list(), before)
        self.assertEqual(again.post_score("DEE", 1.5)[0], 200)
        self.assertEqual([entry["name"] for entry in again.get_list()[1]], ["DEE", "CY", "ANN", "BOB"])

    def test_a_killed_service_keeps_every_post_it_answered(self):
        service = self.start_service()
        for index in range(20):
            self.assertEqual(service.post_score("K%02d" % index, 50.0 - index)[0], 200)
        service.kill()
        again = self.start_service()
        self.assertEqual(len(again.stored_rows()), 20)
        self.assertEqual(again.get_list()[1][0], {"name": "K19", "score": "31.00"})


if __name__ == "__main__":
    unittest.main()
