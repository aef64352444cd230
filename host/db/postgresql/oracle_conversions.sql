-- Oracle turns a number or a date into text wherever a text function or LIKE needs one, and the
-- suite's statements rely on it: the lookup dialogs search any column with Upper("Código") LIKE
-- '5%', whatever its type. PostgreSQL converts nothing implicitly to text, so these overloads give
-- the same meaning: the value's text (numbers as written, dates in ISO form), then the text
-- function or LIKE. Text arguments still resolve to the built-in functions.
CREATE FUNCTION public.upper(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT upper($1::text) $$;
CREATE FUNCTION public.lower(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT lower($1::text) $$;
CREATE FUNCTION public.upper(double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT upper($1::text) $$;
CREATE FUNCTION public.lower(double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT lower($1::text) $$;
CREATE FUNCTION public.upper(timestamp) RETURNS text LANGUAGE sql STABLE AS $$ SELECT upper($1::text) $$;
CREATE FUNCTION public.lower(timestamp) RETURNS text LANGUAGE sql STABLE AS $$ SELECT lower($1::text) $$;
CREATE FUNCTION public.upper(date) RETURNS text LANGUAGE sql STABLE AS $$ SELECT upper($1::text) $$;
CREATE FUNCTION public.lower(date) RETURNS text LANGUAGE sql STABLE AS $$ SELECT lower($1::text) $$;

CREATE FUNCTION public.like_as_text(numeric, text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$ SELECT $1::text LIKE $2 $$;
CREATE FUNCTION public.like_as_text(double precision, text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$ SELECT $1::text LIKE $2 $$;
CREATE FUNCTION public.like_as_text(date, text) RETURNS boolean LANGUAGE sql STABLE AS $$ SELECT $1::text LIKE $2 $$;
CREATE FUNCTION public.like_as_text(timestamp, text) RETURNS boolean LANGUAGE sql STABLE AS $$ SELECT $1::text LIKE $2 $$;
CREATE OPERATOR public.~~ (LEFTARG = numeric, RIGHTARG = text, FUNCTION = public.like_as_text);
CREATE OPERATOR public.~~ (LEFTARG = double precision, RIGHTARG = text, FUNCTION = public.like_as_text);
CREATE OPERATOR public.~~ (LEFTARG = date, RIGHTARG = text, FUNCTION = public.like_as_text);
CREATE OPERATOR public.~~ (LEFTARG = timestamp, RIGHTARG = text, FUNCTION = public.like_as_text);
