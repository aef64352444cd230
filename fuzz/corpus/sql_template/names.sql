select * from t where a = :A and b = :b -- :c
 and c = ':D' and d::int = :A and "x:y" = :E /* :F */