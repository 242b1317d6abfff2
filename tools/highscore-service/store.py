"""The high-score table in SQLite: one row per accepted post, ranked by time within a version id.

One connection serves every request thread; a lock keeps its statements one at a time. Each insert
is its own transaction and is on disk (write-ahead log, synchronous=FULL) before `insert` returns,
so a post answered with 200 survives a crash of the service or of the machine.
"""
import sqlite3
import threading

SCHEMA_VERSION = 1

SCHEMA = """
CREATE TABLE IF NOT EXISTS scores (
    id INTEGER PRIMARY KEY,
    version TEXT NOT NULL,
    name TEXT NOT NULL,
    score REAL NOT NULL,
    posted_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
-- The list query reads the first rows of one version id in rank order straight from this index.
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (version, score, id);
"""


class StoreError(Exception):
    """The database could not be opened or written; the message says why."""


class ScoreStore:
    def __init__(self, path):
        self.path = str(path)
        self.lock = threading.Lock()
        try:
            # Autocommit: every statement is a transaction of its own; the lock orders them.
            self.connection = sqlite3.connect(self.path, check_same_thread=False, isolation_level=None,
                                              timeout=10.0)
        except sqlite3.Error as error:
            raise StoreError("cannot open the database %s: %s" % (self.path, error)) from error
        try:
            self._prepare()
        except sqlite3.Error as error:
            self.connection.close()
            raise StoreError("cannot use the database %s: %s" % (self.path, error)) from error

    def _prepare(self):
        connection = self.connection
        # WAL lets a second process (a backup, a second service on the same file) read while this
        # one writes; FULL syncs the log at every commit.
        mode = connection.execute("PRAGMA journal_mode=WAL").fetchone()[0]
        if str(mode).lower() != "wal":
            raise sqlite3.OperationalError("the database refuses write-ahead logging (journal mode %s)" % mode)
        connection.execute("PRAGMA synchronous=FULL")
        version = connection.execute("PRAGMA user_version").fetchone()[0]
        if version > SCHEMA_VERSION:
            raise sqlite3.DatabaseError("the database was made by a newer service (schema %d)" % version)
        connection.executescript("BEGIN;" + SCHEMA + "PRAGMA user_version=%d; COMMIT;" % SCHEMA_VERSION)

    def insert(self, version, name, score):
        """Stores one entry; raises StoreError when it could not be stored."""
        with self.lock:
            if self.connection is None:
                raise StoreError("the database is closed")
            try:
                self.connection.execute("INSERT INTO scores (version, name, score) VALUES (?, ?, ?)",
                                        (version, name, float(score)))
            except sqlite3.Error as error:
                raise StoreError("cannot store a score: %s" % error) from error

    def best(self, version, count):
        """The `count` best entries of the version id as (name, score), shortest time first; of
        equal times the earlier post ranks first."""
        with self.lock:
            if self.connection is None:
                raise StoreError("the database is closed")
            try:
                return self.connection.execute(
                    "SELECT name, score FROM scores WHERE version = ? ORDER BY score, id LIMIT ?",
                    (version, int(count))).fetchall()
            except sqlite3.Error as error:
                raise StoreError("cannot read the list: %s" % error) from error

    def count(self):
        """Rows stored, of every version id."""
        with self.lock:
            if self.connection is None:
                raise StoreError("the database is closed")
            return self.connection.execute("SELECT COUNT(*) FROM scores").fetchone()[0]

    def close(self):
        """Waits for the statement in progress, then closes; later calls raise StoreError."""
        with self.lock:
            if self.connection is not None:
                self.connection.close()
                self.connection = None
